// SPDX-License-Identifier: MIT
// The playground page: the editor, its four views, and the workers that fill them.
import pictureWorkerCode from "inline:picture-worker";
import analysisWorkerCode from "inline:analysis-worker";
import shippedGrammar from "inline:shipped-grammar";
import { bytesOf, textOf } from "./bytes.js";
import { state } from "./state.js";
import { jobFinished, newRunner, runJob, startWorker, stopWorker } from "./workers.js";
import { $ } from "./dom.js";
import { keepText, savedText } from "./storage.js";
import { goToLine, markFindings, newEditor, setText, showEncoding, textIn } from "./editor.js";
import { showListing } from "./listing.js";
import { seedValue, showSeed, showSentences } from "./sentences.js";
import { showFindings } from "./findings.js";

// ---- The view Bild: the checker's picture, or the part around one category, laid out by Graphviz in its own worker.

const picture = state.picture;

// dot's layout time grows with the edges far faster than with the nodes, and on
// dense grammars it takes minutes; sfdp's stays near linear in both. Within these
// bounds each is drawn without asking, in under 2 s (the playground's benchmark).
const drawnUnasked = {
  dot: ({ nodes, edges }) => edges <= 100 && nodes + edges <= 400,
  sfdp: ({ nodes, edges }) => nodes + edges <= 1200,
};
const layoutNames = { dot: "dot", sfdp: "schnelles Layout" };

// The part of the checker's picture around node `node`: it, the categories it
// uses and those that use it, with the edges that touch it. However large the
// grammar, this is a picture of one category's neighbours.
function pictureAround(dot, node) {
  const id = `n${node}`;
  const lines = dot.split("\n");
  const near = new Set([id]);
  const edges = lines.filter((line) => {
    const edge = /^ {2}(n\d+) -> (n\d+) /.exec(line);
    if (edge === null || (edge[1] !== id && edge[2] !== id)) return false;
    near.add(edge[1]).add(edge[2]);
    return true;
  });
  const nodeId = (line) => /^ {2}(n\d+) \[/.exec(line)?.[1];
  const header = lines.slice(0, lines.findIndex((line) => nodeId(line) !== undefined));
  const nodes = lines.filter((line) => near.has(nodeId(line)));
  return [...header, ...nodes, ...edges, "}", ""].join("\n");
}

// What a layout's time depends on.
function costOf(dot) {
  return { nodes: (dot.match(/^ {2}n\d+ \[/gm) ?? []).length, edges: (dot.match(/ -> /g) ?? []).length };
}

// Starts Graphviz before anyone looks at the picture, so the first one comes sooner.
function warmUpPicture() {
  if (picture.worker.worker === null) startWorker(picture.worker);
}

// The checker's newest picture (null where there is none) and its nodes' names.
function showPicture(whole, labels) {
  picture.whole = whole;
  picture.labels = labels;
  choose();
}

// The picture to draw: the whole one, or the part around the chosen category.
function choose() {
  const node = picture.around === null || picture.whole === null ? -1 : picture.labels.indexOf(picture.around);
  picture.aroundMissing = picture.around !== null && node < 0;
  const dot = node < 0 ? picture.whole : pictureAround(picture.whole, node);
  if (dot !== picture.dot) {
    picture.engine = null;
    picture.stopped = null;
    picture.error = null;
  }
  picture.dot = dot;
  picture.cost = dot === null ? null : costOf(dot);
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
function updatePicture() {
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
function initPicture() {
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

// ---- The wiring
// What the views show of any grammar, however large.
const limits = { listingBytes: 256 * 1024, findings: 500, words: 200 };

// The browser test and the benchmark wait on these: the job last asked for, the
// one all views show, and how long it took. Without them they could only guess
// from the views whether the page has settled.
const timing = document.body.dataset;
const analysis = state.analysis;

const editor = newEditor(savedText() ?? shippedGrammar, (text) => {
  keepText(bytesOf(text));
  showEncoding(text);
  analyse({ text });
});

// ---- The analysis: listing, findings and sentences

analysis.worker = newRunner(analysisWorkerCode, (message) => {
  const runner = analysis.worker;
  if (message.view === "listing") showListing(message.result);
  else if (message.view === "check") showCheck(message.result);
  else if (message.view === "sentences") sentencesMade(message.result);
  else if (message.view === "failed") {
    stopWorker(runner);
    showFailure(message.error);
    timing.analysed = String(runner.job);
  } else if (message.view === "done") {
    jobFinished(runner);
    analysis.analysed = analysis.running;
    timing.analysisMs = (performance.now() - analysis.askedAt).toFixed(1);
    timing.analysed = String(runner.job);
    setBusy(false);
  }
});
initPicture();

function setBusy(busy) {
  clearTimeout(analysis.busyTimer);
  if (busy) analysis.busyTimer = setTimeout(() => $("busy").removeAttribute("hidden"), 300);
  else $("busy").setAttribute("hidden", "");
}

// Asks for the views that what changed affects: all of them for a new text, the
// sentences alone for a new seed. A job that is ended midway may have changed
// any view, so then all are asked for.
function analyse(change) {
  if (change.text !== undefined && change.text !== analysis.asked.text) analysis.textId += 1;
  const asked = { ...analysis.asked, ...change };
  analysis.asked = asked;
  analysis.askedAt = performance.now();
  if (asked.seed === null) sentencesMade({ sentences: [], messages: new Uint8Array() });
  const settled = !analysis.worker.busy && analysis.analysed.text === asked.text;
  if (settled && (analysis.analysed.seed === asked.seed || asked.seed === null)) {
    analysis.analysed = { ...asked };
    return;
  }
  const want = settled ? ["sentences"] : ["listing", "check", "sentences"];
  analysis.running = { ...asked };
  analysis.analysed = { text: null, seed: null };
  timing.asked = String(
    runJob(analysis.worker, {
      textId: analysis.textId,
      bytes: bytesOf(asked.text),
      seed: asked.seed,
      want: asked.seed === null ? want.filter((v) => v !== "sentences") : want,
      limits,
    }),
  );
  setBusy(true);
}

function showFailure(message) {
  setBusy(false);
  const text = `Die Analyse ist abgebrochen: ${message}`;
  for (const id of ["sentence-messages", "listing-messages"]) {
    $(id).textContent = text;
    $(id).hidden = false;
  }
  analysis.analysed = { text: null, seed: null };
}

// The first sentences are the page's being ready: then Graphviz may start too.
function sentencesMade(result) {
  showSentences(result);
  if (!analysis.firstShown && result.sentences.length > 0) {
    analysis.firstShown = true;
    timing.readyMs = performance.now().toFixed(1);
    setTimeout(warmUpPicture, 0);
  }
}

function showCheck(result) {
  markFindings(editor, showFindings(result, (line) => goToLine(editor, line)));
  const checked = result.findings !== undefined;
  showPicture(checked ? textOf(result.dot) : null, checked ? result.labels.map(textOf) : []);
}

// ---- Tabs, seed and files

for (const tab of document.querySelectorAll("[role=tab]")) {
  tab.addEventListener("click", () => {
    for (const other of document.querySelectorAll("[role=tab]")) {
      const selected = other === tab;
      other.setAttribute("aria-selected", String(selected));
      $(other.getAttribute("aria-controls")).hidden = !selected;
    }
    if (tab.id === "tab-bild") updatePicture();
  });
}

function seedChanged() {
  const seed = seedValue();
  showSeed(seed);
  analyse({ seed });
}
$("seed").addEventListener("input", seedChanged);
$("new-seed").addEventListener("click", () => {
  $("seed").value = String(crypto.getRandomValues(new Uint32Array(1))[0]);
  seedChanged();
});

const fileField = $("file");
$("open").addEventListener("click", () => fileField.click());
fileField.addEventListener("change", async () => {
  const file = fileField.files[0];
  if (!file) return;
  // Kept as read, a byte-order mark too, for the checker to find.
  const text = textOf(new Uint8Array(await file.arrayBuffer()));
  fileField.value = "";
  state.textName = file.name;
  setText(editor, text);
  editor.focus();
});

$("save").addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytesOf(textIn(editor))], { type: "text/plain" }));
  link.download = "grammatik.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});

$("reset").addEventListener("click", () => {
  state.textName = "Der Text";
  setText(editor, shippedGrammar);
  editor.focus();
});

// Like the program, the first seed is the current second.
$("seed").value = String(Math.floor(Date.now() / 1000) % 2 ** 32);
analyse({ text: textIn(editor), seed: seedValue() });
