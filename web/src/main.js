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

// What the views show of any grammar, however large.
const limits = { listingBytes: 256 * 1024, findings: 500, words: 200 };
const mostCategoriesDrawn = 300;
const storageKey = "grammar-playground-text";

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
    return localStorage.getItem(storageKey);
  } catch {
    return null;
  }
}

// Browsers keep a few megabytes for a page; a larger text is not tried at every key.
const mostKept = 4 * 1024 * 1024;

function keepText(text) {
  try {
    if (text.length > mostKept) throw new RangeError("too large");
    localStorage.setItem(storageKey, text);
    $("storage").textContent = "";
  } catch {
    $("storage").textContent = "Der Text ist zu gross, um ihn im Browser zu behalten.";
  }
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
      highlightSpecialChars(),
      history(),
      drawSelection(),
      highlightActiveLine(),
      keymap.of([...defaultKeymap, ...historyKeymap]),
      findingsField,
      EditorView.contentAttributes.of({ "aria-label": "Grammatik", spellcheck: "false" }),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          const text = update.state.doc.toString();
          keepText(text);
          analyse({ text });
        }
        if (update.docChanged || update.selectionSet) showCursor(update.state);
      }),
    ],
  }),
});
showCursor(view.state);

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
}

// ---- The analysis: listing, findings and sentences

let analysed = { text: null, seed: null }; // what the views show, when no job is changing them
let asked = { text: view.state.doc.toString(), seed: 0 };
let running = null; // what the job in the worker was asked
let askedAt = 0;
let firstShown = false;

const analysis = new Runner(analysisWorkerCode, (message, runner) => {
  if (message.view === "listing") showListing(message.result);
  else if (message.view === "check") showCheck(message.result);
  else if (message.view === "sentences") showSentences(message.result);
  else if (message.view === "failed") {
    runner.finished();
    runner.worker.terminate();
    runner.worker = null;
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
  asked = { ...asked, ...change };
  askedAt = performance.now();
  const settled = !analysis.busy && analysed.text === asked.text;
  if (settled && analysed.seed === asked.seed) return;
  const want = settled ? ["sentences"] : ["listing", "check", "sentences"];
  running = { ...asked };
  analysed = { text: null, seed: null };
  timing.asked = String(analysis.run({ text: asked.text, seed: asked.seed, want, limits }));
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

function showMessages(id, text) {
  $(id).textContent = text || "";
  $(id).hidden = !text;
}

function showListing(result) {
  $("listing").textContent = result.text ?? "";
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
      item.textContent = sentence.text;
      item.title = sentence.words === 1 ? "1 Wort" : `${sentence.words} Woerter`;
      if (sentence.words === 0) item.className = "empty";
      return item;
    }),
  );
  showMessages("sentence-messages", result.messages);
  if (!firstShown) {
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
    picture.show(null, 0);
    return;
  }
  showMessages("check-messages", "");
  list.replaceChildren(
    ...result.findings.map((f) => {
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
      text.textContent = f.text;
      button.append(line, level, text);
      button.addEventListener("click", () => goToLine(f.line));
      item.append(button);
      return item;
    }),
  );
  const more = result.count - result.findings.length;
  $("findings-cut").hidden = more <= 0;
  $("findings-cut").textContent = more > 0 ? `und ${more} weitere` : "";
  $("summary").textContent = result.summary.trimEnd();
  view.dispatch({ effects: setFindings.of(result.findings) });
  picture.show(result.dot, result.categories);
}

// ---- The picture, drawn by Graphviz in its own worker

const picture = {
  runner: new Runner(pictureWorkerCode, (message, runner) => {
    runner.finished();
    if (message.view === "failed") {
      runner.worker.terminate();
      runner.worker = null;
    }
    picture.drawn(message);
  }),
  dot: null, // the newest picture asked for
  categories: 0,
  shownDot: null, // the picture on the page
  requested: null, // a large picture the user asked to see
  asked: null,
  warmUp() {
    if (this.runner.worker === null) this.runner.start();
  },
  show(dot, categories) {
    this.dot = dot;
    this.categories = categories;
    this.update();
  },
  visible() {
    return !$("view-bild").hidden;
  },
  update() {
    const box = $("picture");
    const status = $("picture-status");
    const large = $("picture-large");
    if (this.dot === null) {
      box.replaceChildren();
      this.shownDot = null;
      large.hidden = true;
      status.textContent = "";
      return;
    }
    if (this.dot === this.shownDot || this.dot === this.asked || !this.visible()) return;
    if (this.categories > mostCategoriesDrawn && this.requested !== this.dot) {
      box.replaceChildren();
      this.shownDot = null;
      large.hidden = false;
      $("picture-large-text").textContent =
        `Das Bild hat ${this.categories} Kategorien. So viele werden nur auf Wunsch gezeichnet; ` +
        "das kann dauern.";
      status.textContent = "";
      return;
    }
    large.hidden = true;
    status.textContent = "Das Bild wird gezeichnet ...";
    this.asked = this.dot;
    this.runner.run({ dot: this.dot });
  },
  drawn(message) {
    const dot = this.asked;
    this.asked = null;
    const status = $("picture-status");
    if (message.error !== undefined) {
      status.textContent = `Graphviz konnte das Bild nicht zeichnen: ${message.error}`;
    } else {
      const svg = new DOMParser().parseFromString(message.svg, "image/svg+xml").documentElement;
      $("picture").replaceChildren(document.importNode(svg, true));
      this.shownDot = dot;
      status.textContent = "";
    }
    this.update();
  },
};

$("picture-draw").addEventListener("click", () => {
  picture.requested = picture.dot;
  picture.update();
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

const seedField = $("seed");
function seedValue() {
  const n = Number(seedField.value);
  return Number.isInteger(n) && n >= 0 ? n % 2 ** 32 : 0;
}
seedField.addEventListener("input", () => analyse({ seed: seedValue() }));
$("new-seed").addEventListener("click", () => {
  seedField.value = String(crypto.getRandomValues(new Uint32Array(1))[0]);
  analyse({ seed: seedValue() });
});

const fileField = $("file");
$("open").addEventListener("click", () => fileField.click());
fileField.addEventListener("change", async () => {
  const file = fileField.files[0];
  if (!file) return;
  const bytes = await file.arrayBuffer();
  // Kept as read: a byte-order mark stays, for the checker to find.
  let text;
  try {
    text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
    $("storage").textContent = "";
  } catch {
    text = new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);
    $("storage").textContent = `${file.name} ist kein UTF-8; Bytes, die keines sind, wurden ersetzt.`;
  }
  fileField.value = "";
  setText(text);
  view.focus();
});

$("save").addEventListener("click", () => {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([view.state.doc.toString()], { type: "text/plain" }));
  link.download = "grammatik.txt";
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
});

$("reset").addEventListener("click", () => {
  setText(shippedGrammar);
  view.focus();
});

// Like the program, the first seed is the current second.
seedField.value = String(Math.floor(Date.now() / 1000) % 2 ** 32);
analyse({ text: view.state.doc.toString(), seed: seedValue() });
