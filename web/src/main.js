// SPDX-License-Identifier: MIT
// The playground page's wiring: the editor's text, the seed and the examples go to the analysis worker, its answers to the views.
import analysisWorkerCode from "inline:analysis-worker";
import shippedGrammar from "inline:shipped-grammar";
import { bytesOf, textOf } from "./bytes.js";
import { $ } from "./dom.js";
import { initExamples, showAnswers } from "./examples.js";
import { goToLine, markFindings, newEditor, setText, showEncoding, textIn } from "./editor.js";
import { onFileOpened, saveText } from "./files.js";
import { showFindings } from "./findings.js";
import { drawLengths, showLengths } from "./lengths.js";
import { showListing } from "./listing.js";
import { initPicture, showPicture, updatePicture, warmUpPicture } from "./picture.js";
import { seedValue, showSeed, showSentences } from "./sentences.js";
import { state } from "./state.js";
import { keepText, savedExamples, savedText } from "./storage.js";
import { jobFinished, newRunner, runJob, stopWorker } from "./workers.js";

// The name grammar reads its text from, so that a saved text runs as it is.
const grammarFileName = "grammatik.txt";

// What the views show of any grammar, however large.
const limits = { listingBytes: 256 * 1024, findings: 500, words: 200 };

// The browser test and the benchmark wait on these: the job last asked for
// (asked), the one all views show (analysed) and how long it took (analysisMs),
// the one whose answers show (answered), and when the first sentences showed
// (readyMs). Without them they could only guess from the views whether the page
// has settled.
const timing = document.body.dataset;
const analysis = state.analysis;

const editor = newEditor(savedText() ?? shippedGrammar, (text) => {
  keepText(bytesOf(text));
  showEncoding(text);
  analyse({ text });
});

const goTo = (line) => goToLine(editor, line);

// ---- The analysis: listing, findings, answers, sentences and lengths

analysis.worker = newRunner(analysisWorkerCode, (message) => {
  const runner = analysis.worker;
  if (message.view === "listing") showListing(message.result);
  else if (message.view === "check") showCheck(message.result);
  else if (message.view === "sentences") sentencesMade(message.result);
  else if (message.view === "answers") {
    showAnswers(message.result);
    timing.answered = String(runner.job);
  } else if (message.view === "lengths") showLengths(message.result, state.lengths.words);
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
// sentences alone for a new seed, the answers alone for new examples. A job that
// is ended midway may have changed any view, so then all are asked for.
function analyse(change) {
  if (change.text !== undefined && change.text !== analysis.asked.text) analysis.textId += 1;
  const asked = { ...analysis.asked, ...change };
  analysis.asked = asked;
  analysis.askedAt = performance.now();
  if (asked.seed === null) sentencesMade({ sentences: [], messages: new Uint8Array() });
  const settled = !analysis.worker.busy && analysis.analysed.text === asked.text;
  const seedShown = analysis.analysed.seed === asked.seed || asked.seed === null;
  const examplesShown = analysis.analysed.examples === asked.examples;
  if (settled && seedShown && examplesShown) {
    analysis.analysed = { ...asked };
    return;
  }
  const want = settled
    ? [...(seedShown ? [] : ["sentences"]), ...(examplesShown ? [] : ["answers"])]
    : ["listing", "answers", "check", "sentences", "lengths"];
  analysis.running = { ...asked };
  analysis.analysed = { text: null, seed: null, examples: null };
  timing.asked = String(
    runJob(analysis.worker, {
      textId: analysis.textId,
      bytes: bytesOf(asked.text),
      seed: asked.seed,
      examples: asked.examples.map(bytesOf),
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
  analysis.analysed = { text: null, seed: null, examples: null };
}

// The first sentences are the page's being ready: then Graphviz may start too.
function sentencesMade(result) {
  showSentences(result, goTo);
  state.lengths.words = result.sentences.map((sentence) => sentence.words);
  if (state.lengths.result !== null) drawLengths();
  if (!analysis.firstShown && result.sentences.length > 0) {
    analysis.firstShown = true;
    timing.readyMs = performance.now().toFixed(1);
    setTimeout(warmUpPicture, 0);
  }
}

function showCheck(result) {
  markFindings(editor, showFindings(result, goTo));
  const checked = result.findings !== undefined;
  showPicture(checked ? result.picture : null, checked ? result.labels.map(textOf) : []);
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
    if (tab.id === "tab-laengen") drawLengths();
  });
}
addEventListener("resize", drawLengths);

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

// Kept as read, a byte-order mark too, for the checker to find.
onFileOpened("open", "file", (name, text) => {
  state.textName = name;
  setText(editor, text);
  editor.focus();
});
$("save").addEventListener("click", () => saveText(grammarFileName, textIn(editor)));

$("reset").addEventListener("click", () => {
  state.textName = "Der Text";
  setText(editor, shippedGrammar);
  editor.focus();
});

state.examples.list = savedExamples();
initExamples((examples) => analyse({ examples }), goTo);
showAnswers(null);

// Like the program, the first seed is the current second.
$("seed").value = String(Math.floor(Date.now() / 1000) % 2 ** 32);
analyse({ text: textIn(editor), seed: seedValue(), examples: state.examples.list });
