// SPDX-License-Identifier: MIT
// The playground page: the editor, its four views, and the workers that fill them.
import { EditorState, RangeSet, RangeSetBuilder, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  GutterMarker,
  drawSelection,
  gutter,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import analysisWorkerCode from "inline:analysis-worker";
import pictureWorkerCode from "inline:picture-worker";
import shippedGrammar from "inline:shipped-grammar";
import { base64Of, bytesOf, bytesOfBase64, isRawByte, rawByteCount, rawByteMark, showText, textOf } from "./bytes.js";

// What the views show of any grammar, however large.
const limits = { listingBytes: 256 * 1024, findings: 500, words: 200 };
const storageKey = "grammar-playground-bytes";
const oldStorageKey = "grammar-playground-text"; // what earlier pages kept: text, not bytes

const $ = (id) => document.getElementById(id);
const timing = document.body.dataset;

// ---- The editor, with the lines that have findings marked

const setFindings = StateEffect.define();
const levelOrder = { Fehler: 0, Warnung: 1, Hinweis: 2 };

class LevelMarker extends GutterMarker {
  constructor(level, title) {
    super();
    this.level = level;
    this.title = title;
  }
  eq(other) {
    return other.level === this.level && other.title === this.title;
  }
  toDOM() {
    const mark = document.createElement("span");
    mark.className = `level-mark ${this.level.toLowerCase()}`;
    mark.title = this.title;
    return mark;
  }
}

// Per line with findings, its gravest level and all its texts.
function markings(doc, findings) {
  const byLine = new Map();
  for (const f of findings) {
    const line = Math.min(Math.max(f.line, 1), doc.lines);
    const seen = byLine.get(line);
    if (!seen) byLine.set(line, { level: f.level, texts: [`${f.level}: ${f.text}`] });
    else {
      seen.texts.push(`${f.level}: ${f.text}`);
      if (levelOrder[f.level] < levelOrder[seen.level]) seen.level = f.level;
    }
  }
  const lines = new RangeSetBuilder();
  const marks = new RangeSetBuilder();
  for (const number of [...byLine.keys()].sort((a, b) => a - b)) {
    const { level, texts } = byLine.get(number);
    const from = doc.line(number).from;
    const title = texts.join("\n");
    lines.add(from, from, Decoration.line({ class: `finding-line ${level.toLowerCase()}`, attributes: { title } }));
    marks.add(from, from, new LevelMarker(level, title));
  }
  return { lines: lines.finish(), marks: marks.finish() };
}

const findingsField = StateField.define({
  create: () => ({ lines: Decoration.none, marks: RangeSet.empty }),
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setFindings)) return markings(tr.state.doc, effect.value);
    if (!tr.docChanged) return value;
    return { lines: value.lines.map(tr.changes), marks: value.marks.map(tr.changes) };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.lines),
});

function savedText() {
  try {
    const kept = localStorage.getItem(storageKey);
    return kept !== null ? textOf(bytesOfBase64(kept)) : localStorage.getItem(oldStorageKey);
  } catch {
    return null;
  }
}

// Browsers keep a few megabytes for a page, and base64 needs 4 characters for 3
// bytes; a larger text is not tried at every key.
const mostKept = 3 * 1024 * 1024;

function keepText(bytes) {
  try {
    if (bytes.length > mostKept) throw new RangeError("too large");
    localStorage.setItem(storageKey, base64Of(bytes));
    localStorage.removeItem(oldStorageKey);
    $("storage").textContent = "";
  } catch {
    $("storage").textContent = "Der Text ist zu gross, um ihn im Browser zu behalten.";
  }
}

// Said for as long as the text holds bytes that are not UTF-8, not only once.
let textName = "Der Text";
function showEncoding(text) {
  const stray = rawByteCount(text);
  $("encoding").hidden = stray === 0;
  $("encoding").textContent =
    stray === 0
      ? ""
      : `${textName} ist kein UTF-8: ` +
        (stray === 1 ? "ein Byte, das keines ist, steht" : `${stray} Bytes, die keines sind, stehen`) +
        " als \\x.. da, und Speichern schreibt sie unveraendert.";
}

function showCursor(state) {
  const head = state.selection.main.head;
  const line = state.doc.lineAt(head);
  $("cursor").textContent = `Zeile ${line.number}, Spalte ${head - line.from + 1}`;
}

const view = new EditorView({
  parent: $("editor"),
  state: EditorState.create({
    doc: savedText() ?? shippedGrammar,
    extensions: [
      // The file reader ends lines at line feeds alone; a carriage return is a
      // byte of its line, and so it stays one here.
      EditorState.lineSeparator.of("\n"),
      lineNumbers(),
      gutter({ class: "findings-gutter", markers: (v) => v.state.field(findingsField).marks }),
      highlightActiveLineGutter(),
      highlightSpecialChars({
        addSpecialChars: /[\udc80-\udcff]/u,
        render: (code) => (isRawByte(code) ? rawByteMark(code) : null),
      }),
      history(),
      drawSelection(),
      highlightActiveLine(),
      keymap.of([...defaultKeymap, ...historyKeymap]),
      findingsField,
      EditorView.contentAttributes.of({ "aria-label": "Grammatik", spellcheck: "false" }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          const text = update.state.doc.toString();
          keepText(bytesOf(text));
          showEncoding(text);
          analyse({ text });
        }
        if (update.docChanged || update.selectionSet) showCursor(update.state);
      }),
    ],
  }),
});
showCursor(view.state);
showEncoding(view.state.doc.toString());

function setText(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection: { anchor: 0 } });
}

function goToLine(number) {
  const line = view.state.doc.line(Math.min(Math.max(number, 1), view.state.doc.lines));
  view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
  view.focus();
}

// ---- Workers started from Blob URLs: from disk a page may start no other kind

function workerUrl(code) {
  return URL.createObjectURL(new Blob([code], { type: "text/javascript" }));
}

// A worker that does one job at a time. A job that arrives while one runs ends
// that worker and starts a fresh one, so no grammar can keep the page waiting.
class Runner {
  constructor(code, onMessage) {
    this.url = workerUrl(code);
    this.onMessage = onMessage;
    this.job = 0;
    this.busy = false;
    this.worker = null;
  }
  start() {
    this.worker = new Worker(this.url);
    this.worker.onmessage = (event) => {
      if (event.data.job === this.job) this.onMessage(event.data, this);
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.onMessage({ job: this.job, view: "failed", error: event.message }, this);
    };
  }
  run(message) {
    if (this.busy || this.worker === null) {
      if (this.worker !== null) this.worker.terminate();
      this.start();
    }
    this.busy = true;
    this.job += 1;
    this.worker.postMessage({ ...message, job: this.job });
    return this.job;
  }
  finished() {
    this.busy = false;
  }
  // Ends the job at once, with its worker.
  stop() {
    if (this.worker !== null) this.worker.terminate();
    this.worker = null;
    this.busy = false;
  }
}

// ---- The analysis: listing, findings and sentences

// A seed of null is a field that holds no seed: then no sentences are made.
let analysed = { text: null, seed: null }; // what the views show, when no job is changing them
let asked = { text: view.state.doc.toString(), seed: 0 };
let textId = 0; // tells the worker when to read the text anew
let running = null; // what the job in the worker was asked
let askedAt = 0;
let firstShown = false;

const analysis = new Runner(analysisWorkerCode, (message, runner) => {
  if (message.view === "listing") showListing(message.result);
  else if (message.view === "check") showCheck(message.result);
  else if (message.view === "sentences") showSentences(message.result);
  else if (message.view === "failed") {
    runner.stop();
    showFailure(message.error);
    timing.analysed = String(runner.job);
  } else if (message.view === "done") {
    runner.finished();
    analysed = running;
    timing.analysisMs = (performance.now() - askedAt).toFixed(1);
    timing.analysed = String(runner.job);
    setBusy(false);
  }
});

let busyTimer = 0;
function setBusy(busy) {
  clearTimeout(busyTimer);
  if (busy) busyTimer = setTimeout(() => $("busy").removeAttribute("hidden"), 300);
  else $("busy").setAttribute("hidden", "");
}

// Asks for the views that what changed affects: all of them for a new text, the
// sentences alone for a new seed. A job that is ended midway may have changed
// any view, so then all are asked for.
function analyse(change) {
  if (change.text !== undefined && change.text !== asked.text) textId += 1;
  asked = { ...asked, ...change };
  askedAt = performance.now();
  if (asked.seed === null) showSentences({ sentences: [], messages: new Uint8Array() });
  const settled = !analysis.busy && analysed.text === asked.text;
  if (settled && (analysed.seed === asked.seed || asked.seed === null)) {
    analysed = { ...asked };
    return;
  }
  const want = settled ? ["sentences"] : ["listing", "check", "sentences"];
  running = { ...asked };
  analysed = { text: null, seed: null };
  timing.asked = String(
    analysis.run({
      textId,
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
  analysed = { text: null, seed: null };
}

function showMessages(id, bytes) {
  const text = bytes === undefined ? "" : textOf(bytes);
  showText($(id), text);
  $(id).hidden = text === "";
}

function showListing(result) {
  showText($("listing"), result.text === undefined ? "" : textOf(result.text));
  const cut = result.text !== undefined && result.shownLines < result.lines;
  $("listing-cut").hidden = !cut;
  if (cut) {
    $("listing-cut").textContent =
      `Gezeigt sind die ersten ${result.shownLines} von ${result.lines} Zeilen ` +
      `(${result.bytes} Bytes) der Liste.`;
  }
  showMessages("listing-messages", result.messages);
}

function showSentences(result) {
  const list = $("sentences");
  list.replaceChildren(
    ...result.sentences.map((sentence) => {
      const item = document.createElement("li");
      showText(item, textOf(sentence.text));
      item.title = sentence.words === 1 ? "1 Wort" : `${sentence.words} Woerter`;
      if (sentence.words === 0) item.className = "empty";
      return item;
    }),
  );
  showMessages("sentence-messages", result.messages);
  if (!firstShown && result.sentences.length > 0) {
    firstShown = true;
    timing.readyMs = performance.now().toFixed(1);
    setTimeout(() => picture.warmUp(), 0);
  }
}

function showCheck(result) {
  const list = $("findings");
  if (result.findings === undefined) {
    list.replaceChildren();
    showMessages("check-messages", result.message);
    $("summary").textContent = "";
    view.dispatch({ effects: setFindings.of([]) });
    picture.show(null, []);
    return;
  }
  showMessages("check-messages", undefined);
  const findings = result.findings.map((f) => ({ ...f, text: textOf(f.text) }));
  list.replaceChildren(
    ...findings.map((f) => {
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.className = `finding ${f.level.toLowerCase()}`;
      button.dataset.line = String(f.line);
      const line = document.createElement("span");
      line.className = "line";
      line.textContent = `Zeile ${f.line}`;
      const level = document.createElement("span");
      level.className = "level";
      level.textContent = f.level;
      const text = document.createElement("span");
      text.className = "text";
      showText(text, f.text);
      button.append(line, level, text);
      button.addEventListener("click", () => goToLine(f.line));
      item.append(button);
      return item;
    }),
  );
  const more = result.count - result.findings.length;
  $("findings-cut").hidden = more <= 0;
  $("findings-cut").textContent = more > 0 ? `und ${more} weitere` : "";
  showText($("summary"), textOf(result.summary).trimEnd());
  view.dispatch({ effects: setFindings.of(findings) });
  picture.show(textOf(result.dot), result.labels.map(textOf));
}

// ---- The picture, drawn by Graphviz in its own worker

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

const picture = {
  runner: new Runner(pictureWorkerCode, (message, runner) => {
    runner.finished();
    if (message.view === "failed") runner.stop();
    picture.drawn(message);
  }),
  whole: null, // the checker's newest picture
  around: null, // the name of the category whose neighbours alone are drawn
  aroundMissing: false,
  dot: null, // the picture to draw: the whole one or a part of it
  cost: null,
  labels: [], // each node's name, as the findings write it
  engine: null, // the layout the user asked for, for this picture
  drawing: null, // { dot, engine } being laid out in the worker
  shown: null, // { dot, engine } on the page
  stopped: null, // a picture whose drawing was cancelled
  error: null,
  warmUp() {
    if (this.runner.worker === null) this.runner.start();
  },
  show(whole, labels) {
    this.whole = whole;
    this.labels = labels;
    this.choose();
  },
  // The picture to draw: the whole one, or the part around the chosen category.
  choose() {
    const node = this.around === null || this.whole === null ? -1 : this.labels.indexOf(this.around);
    this.aroundMissing = this.around !== null && node < 0;
    const dot = node < 0 ? this.whole : pictureAround(this.whole, node);
    if (dot !== this.dot) {
      this.engine = null;
      this.stopped = null;
      this.error = null;
    }
    this.dot = dot;
    this.cost = dot === null ? null : costOf(dot);
    // A drawing of another picture is of no use any more, and one that was asked
    // for ends at any edit: typing is a way out of a long wait.
    if (this.drawing !== null && (this.drawing.dot !== dot || this.engine !== null)) this.cancel();
    this.update();
  },
  cancel() {
    if (this.drawing === null) return;
    this.runner.stop();
    this.stopped = this.drawing.dot;
    this.drawing = null;
    this.engine = null;
    this.update();
  },
  ask(engine) {
    this.engine = engine;
    this.error = null;
    this.update();
  },
  chosenEngine() {
    if (this.engine !== null) return this.engine;
    if (this.stopped === this.dot || this.error !== null) return null;
    if (drawnUnasked.dot(this.cost)) return "dot";
    if (drawnUnasked.sfdp(this.cost)) return "sfdp";
    return null;
  },
  visible() {
    return !$("view-bild").hidden;
  },
  update() {
    if (this.dot === null) {
      $("picture").replaceChildren();
      this.shown = null;
    } else if (this.visible()) {
      const engine = this.chosenEngine();
      const same = (d) => d !== null && d.dot === this.dot && d.engine === engine;
      // Never a picture of another text, nor a drawing that no one waits for.
      if (this.shown !== null && this.shown.dot !== this.dot) {
        $("picture").replaceChildren();
        this.shown = null;
      }
      if (engine !== null && !same(this.shown) && !same(this.drawing)) {
        this.drawing = { dot: this.dot, engine };
        this.runner.run({ dot: this.dot, engine });
      }
    }
    this.render();
  },
  render() {
    const drawing = this.drawing !== null;
    const shownEngine = this.shown?.engine ?? null;
    $("picture-cancel").hidden = !drawing;
    $("picture-offer").hidden = this.dot === null || drawing || shownEngine === "dot";
    $("picture-quick").hidden = shownEngine === "sfdp";
    if (this.cost !== null) {
      const size = `${this.cost.nodes} Kategorien und ${this.cost.edges} Kanten`;
      $("picture-offer-text").textContent =
        shownEngine === "sfdp"
          ? `Das Bild hat ${size}; es ist schnell gezeichnet, nicht von dot.`
          : `Das Bild hat ${size}. So grosse zeichnet die Seite nur auf Wunsch.`;
    }
    let status = "";
    if (drawing) status = `Das Bild wird gezeichnet (${layoutNames[this.drawing.engine]}) ...`;
    else if (this.error !== null) status = `Graphviz konnte das Bild nicht zeichnen: ${this.error}`;
    else if (this.dot !== null && this.stopped === this.dot && this.shown === null) {
      status = "Das Zeichnen wurde abgebrochen.";
    }
    $("picture-status").textContent = status;
    $("picture-choice").hidden = this.whole === null;
    $("picture-whole").hidden = this.around === null;
    $("picture-around-note").textContent = this.aroundMissing
      ? `Der Text hat keine Kategorie ${this.around}; gezeigt ist das ganze Bild.`
      : "";
  },
  // Graphviz reads entities in labels (`&amp;` would be drawn as `&`), so each
  // node gets its name back as the findings write it.
  relabel(svg) {
    for (const node of svg.querySelectorAll("g.node")) {
      const label = this.labels[Number(node.querySelector("title")?.textContent.slice(1))];
      const [first, ...rest] = node.querySelectorAll("text");
      if (label === undefined || first === undefined) continue;
      first.textContent = label;
      for (const more of rest) more.remove();
    }
  },
  drawn(message) {
    const drawn = this.drawing;
    this.drawing = null;
    if (message.error !== undefined) {
      this.error = message.error;
      this.engine = null;
    } else {
      const svg = new DOMParser().parseFromString(message.svg, "image/svg+xml").documentElement;
      this.relabel(svg);
      $("picture").replaceChildren(document.importNode(svg, true));
      this.shown = drawn;
    }
    this.update();
  },
};

$("picture-draw").addEventListener("click", () => picture.ask("dot"));
$("picture-quick").addEventListener("click", () => picture.ask("sfdp"));
$("picture-cancel").addEventListener("click", () => picture.cancel());
$("picture-choice").addEventListener("submit", (event) => {
  event.preventDefault();
  picture.around = $("picture-around").value.trim() || null;
  picture.choose();
});
$("picture-whole").addEventListener("click", () => {
  picture.around = null;
  $("picture-around").value = "";
  picture.choose();
});

// ---- Tabs, seed and files

for (const tab of document.querySelectorAll("[role=tab]")) {
  tab.addEventListener("click", () => {
    for (const other of document.querySelectorAll("[role=tab]")) {
      const selected = other === tab;
      other.setAttribute("aria-selected", String(selected));
      $(other.getAttribute("aria-controls")).hidden = !selected;
    }
    if (tab.id === "tab-bild") picture.update();
  });
}

// The seed srand() takes: a whole number 0 to 4294967295, written plainly; null
// for anything else, which then gets no sentences rather than another seed's.
const seedField = $("seed");
function seedValue() {
  const text = seedField.value.trim();
  const seed = /^[0-9]{1,10}$/.test(text) ? Number(text) : NaN;
  return seed <= 2 ** 32 - 1 ? seed : null;
}
function seedChanged() {
  const seed = seedValue();
  $("seed-error").hidden = seed !== null;
  seedField.setAttribute("aria-invalid", String(seed === null));
  analyse({ seed });
}
seedField.addEventListener("input", seedChanged);
$("new-seed").addEventListener("click", () => {
  seedField.value = String(crypto.getRandomValues(new Uint32Array(1))[0]);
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
  textName = file.name;
  setText(text);
  view.focus();
});

$("save").addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytesOf(view.state.doc.toString())], { type: "text/plain" }));
  link.download = "grammatik.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});

$("reset").addEventListener("click", () => {
  textName = "Der Text";
  setText(shippedGrammar);
  view.focus();
});

// Like the program, the first seed is the current second.
seedField.value = String(Math.floor(Date.now() / 1000) % 2 ** 32);
analyse({ text: view.state.doc.toString(), seed: seedValue() });
