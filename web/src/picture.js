// SPDX-License-Identifier: MIT
// The view Bild: the checker's picture, or the part around one category, laid out by Graphviz in its own worker.
import pictureWorkerCode from "inline:picture-worker";
import { textOf } from "./bytes.js";
import { $ } from "./dom.js";
import { state } from "./state.js";
import { jobFinished, newRunner, runJob, startWorker, stopWorker } from "./workers.js";

const picture = state.picture;

// dot's layout time grows with the edges far faster than with the nodes, and on
// dense grammars it takes minutes; sfdp's stays near linear in both. Within these
// bounds each is drawn without asking, in under 2 s (the playground's benchmark).
const drawnUnasked = {
  dot: ({ nodes, edges }) => edges <= 100 && nodes + edges <= 400,
  sfdp: ({ nodes, edges }) => nodes + edges <= 1200,
};
const layoutNames = { dot: "dot", sfdp: "schnelles Layout" };

// The whole of the checker's picture, and what a layout's time depends on.
function wholePicture(lines) {
  return { dot: textOf(lines.bytes), cost: { nodes: lines.nodeEnds.length, edges: lines.edges.length / 3 } };
}

// The part of the checker's picture around node `node`: it, the categories it
// uses and those that use it, with the edges that touch it. However large the
// grammar, this is a picture of one category's neighbours. Cut by the module's
// ends of lines: the head, the nodes near, the edges that touch it, the close.
function pictureAround(lines, node) {
  const { bytes, headEnd, nodeEnds, edges } = lines;
  const near = new Set([node]);
  const touching = [];
  let start = nodeEnds[nodeEnds.length - 1];
  for (let i = 0; i < edges.length; i += 3) {
    const [from, to, end] = edges.subarray(i, i + 3);
    if (from === node || to === node) {
      near.add(from).add(to);
      touching.push(bytes.subarray(start, end));
    }
    start = end;
  }
  const lineOf = (n) => bytes.subarray(n === 0 ? headEnd : nodeEnds[n - 1], nodeEnds[n]);
  const nodes = [...near].sort((a, b) => a - b).map(lineOf);
  const parts = [bytes.subarray(0, headEnd), ...nodes, ...touching, bytes.subarray(start)];
  return { dot: parts.map(textOf).join(""), cost: { nodes: nodes.length, edges: touching.length } };
}

// Starts Graphviz before anyone looks at the picture, so the first one comes sooner.
export function warmUpPicture() {
  if (picture.worker.worker === null) startWorker(picture.worker);
}

// The checker's newest picture with the ends of its lines (null where there is none) and its nodes' names.
export function showPicture(lines, labels) {
  picture.whole = lines;
  picture.labels = labels;
  choose();
}

// The picture to draw: the whole one, or the part around the chosen category.
function choose() {
  const node = picture.around === null || picture.whole === null ? -1 : picture.labels.indexOf(picture.around);
  picture.aroundMissing = picture.around !== null && node < 0;
  const lines = picture.whole;
  const none = { dot: null, cost: null };
  const { dot, cost } = lines === null ? none : node < 0 ? wholePicture(lines) : pictureAround(lines, node);
  if (dot !== picture.dot) {
    picture.engine = null;
    picture.stopped = null;
    picture.error = null;
  }
  picture.dot = dot;
  picture.cost = cost;
  // A drawing of another picture is of no use any more, and one that was asked
  // for ends at any edit: typing is a way out of a long wait.
  if (picture.drawing !== null && (picture.drawing.dot !== dot || picture.engine !== null)) cancel();
  updatePicture();
}

function cancel() {
  if (picture.drawing === null) return;
  stopWorker(picture.worker);
  picture.stopped = picture.drawing.dot;
  picture.drawing = null;
  picture.engine = null;
  updatePicture();
}

function ask(engine) {
  picture.engine = engine;
  picture.error = null;
  updatePicture();
}

function chosenEngine() {
  if (picture.engine !== null) return picture.engine;
  if (picture.stopped === picture.dot || picture.error !== null) return null;
  if (drawnUnasked.dot(picture.cost)) return "dot";
  if (drawnUnasked.sfdp(picture.cost)) return "sfdp";
  return null;
}

// Draws what is to be drawn while the view is open; called again when it opens.
export function updatePicture() {
  if (picture.dot === null) {
    $("picture").replaceChildren();
    picture.shown = null;
  } else if (!$("view-bild").hidden) {
    const engine = chosenEngine();
    const same = (d) => d !== null && d.dot === picture.dot && d.engine === engine;
    // Never a picture of another text, nor a drawing that no one waits for.
    if (picture.shown !== null && picture.shown.dot !== picture.dot) {
      $("picture").replaceChildren();
      picture.shown = null;
    }
    if (engine !== null && !same(picture.shown) && !same(picture.drawing)) {
      picture.drawing = { dot: picture.dot, engine };
      runJob(picture.worker, { dot: picture.dot, engine });
    }
  }
  render();
}

function render() {
  const drawing = picture.drawing !== null;
  const shownEngine = picture.shown?.engine ?? null;
  $("picture-cancel").hidden = !drawing;
  $("picture-offer").hidden = picture.dot === null || drawing || shownEngine === "dot";
  $("picture-quick").hidden = shownEngine === "sfdp";
  if (picture.cost !== null) {
    const size = `${picture.cost.nodes} Kategorien und ${picture.cost.edges} Kanten`;
    $("picture-offer-text").textContent =
      shownEngine === "sfdp"
        ? `Das Bild hat ${size}; es ist schnell gezeichnet, nicht von dot.`
        : `Das Bild hat ${size}. So grosse zeichnet die Seite nur auf Wunsch.`;
  }
  let status = "";
  if (drawing) status = `Das Bild wird gezeichnet (${layoutNames[picture.drawing.engine]}) ...`;
  else if (picture.error !== null) status = `Graphviz konnte das Bild nicht zeichnen: ${picture.error}`;
  else if (picture.dot !== null && picture.stopped === picture.dot && picture.shown === null) {
    status = "Das Zeichnen wurde abgebrochen.";
  }
  $("picture-status").textContent = status;
  $("picture-choice").hidden = picture.whole === null;
  $("picture-whole").hidden = picture.around === null;
  $("picture-around-note").textContent = picture.aroundMissing
    ? `Der Text hat keine Kategorie ${picture.around}; gezeigt ist das ganze Bild.`
    : "";
}

// Graphviz reads entities in labels (`&amp;` would be drawn as `&`), so each
// node gets its name back as the findings write it.
function relabel(svg) {
  for (const node of svg.querySelectorAll("g.node")) {
    const label = picture.labels[Number(node.querySelector("title")?.textContent.slice(1))];
    const [first, ...rest] = node.querySelectorAll("text");
    if (label === undefined || first === undefined) continue;
    first.textContent = label;
    for (const more of rest) more.remove();
  }
}

function drawn(message) {
  const shown = picture.drawing;
  picture.drawing = null;
  if (message.error !== undefined) {
    picture.error = message.error;
    picture.engine = null;
  } else {
    const svg = new DOMParser().parseFromString(message.svg, "image/svg+xml").documentElement;
    relabel(svg);
    $("picture").replaceChildren(document.importNode(svg, true));
    picture.shown = shown;
  }
  updatePicture();
}

// Starts the view's worker and hears its buttons.
export function initPicture() {
  picture.worker = newRunner(pictureWorkerCode, (message) => {
    jobFinished(picture.worker);
    if (message.view === "failed") stopWorker(picture.worker);
    drawn(message);
  });
  $("picture-draw").addEventListener("click", () => ask("dot"));
  $("picture-quick").addEventListener("click", () => ask("sfdp"));
  $("picture-cancel").addEventListener("click", () => cancel());
  $("picture-choice").addEventListener("submit", (event) => {
    event.preventDefault();
    picture.around = $("picture-around").value.trim() || null;
    choose();
  });
  $("picture-whole").addEventListener("click", () => {
    picture.around = null;
    $("picture-around").value = "";
    choose();
  });
}
