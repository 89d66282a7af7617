// SPDX-License-Identifier: MIT
// The view Beispiele: typed sentences, each marked whether the grammar can write it, and their derivations.
import { showText, textOf } from "./bytes.js";
import { showTree } from "./derivation.js";
import { $, showMessages } from "./dom.js";
import { onFileOpened, saveText } from "./files.js";
import { state } from "./state.js";
import { keepExamples } from "./storage.js";

// `changed` hears the new list of sentences; `goToLine` a click on a node.
export function initExamples(changed, goToLine) {
  const examples = state.examples;
  examples.goToLine = goToLine;
  const set = (list) => {
    examples.list = list;
    examples.selected = null;
    keepExamples(list);
    changed(list);
  };
  examples.set = set;
  $("example-form").addEventListener("submit", (event) => {
    event.preventDefault();
    const field = $("example");
    set([...examples.list, field.value]);
    field.value = "";
    field.focus();
  });
  $("examples-save").addEventListener("click", () =>
    saveText("beispiele.txt", examples.list.map((sentence) => `${sentence}\n`).join("")),
  );
  onFileOpened("examples-open", "examples-file", (_, text) => {
    // A line a sentence, as grammar-check --saetze reads them.
    const lines = text.split("\n");
    if (lines[lines.length - 1] === "") lines.pop();
    set(lines);
  });
}

function removeButton(index) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "remove";
  button.textContent = "Entfernen";
  button.addEventListener("click", (event) => {
    event.stopPropagation();
    state.examples.set(state.examples.list.filter((_, i) => i !== index));
  });
  return button;
}

// A sentence too long to check is neither a yes nor a no.
function verdictClass(answer) {
  if (answer === undefined) return "";
  if (!answer.checked) return "unchecked";
  return answer.written ? "yes" : "no";
}

function exampleItem(sentence, answer, index) {
  const item = document.createElement("li");
  const button = document.createElement("button");
  button.type = "button";
  button.className = "example";
  const text = document.createElement("span");
  text.className = "sentence";
  showText(text, sentence);
  if (sentence.trim() === "") text.classList.add("empty");
  const verdict = document.createElement("span");
  verdict.className = `verdict ${verdictClass(answer)}`;
  button.append(text, verdict);
  if (answer !== undefined) verdict.textContent = textOf(answer.verdict);
  if (answer !== undefined && answer.written) {
    verdict.append(", ");
    const chance = document.createElement("span");
    showText(chance, textOf(answer.chance.text));
    verdict.append(chance);
  } else if (answer !== undefined && answer.reasons.length > 0) {
    const why = document.createElement("pre");
    why.className = "why";
    showText(why, answer.reasons.map(textOf).join("\n"));
    button.append(why);
  }
  button.addEventListener("click", () => {
    state.examples.selected = index;
    showSelected();
  });
  if (state.examples.selected === index) button.setAttribute("aria-pressed", "true");
  item.append(button, removeButton(index));
  return item;
}

function showSelected() {
  const { answers, selected, goToLine } = state.examples;
  for (const [i, button] of [...$("examples").querySelectorAll(".example")].entries())
    button.setAttribute("aria-pressed", String(i === selected));
  const answer = selected === null ? undefined : answers[selected];
  const written = answer !== undefined && answer.written;
  $("example-tree-title").hidden = !written;
  showTree($("example-tree"), written ? answer.tree : [], goToLine);
}

// The list as typed, marked with the newest answers where they are for it.
export function showAnswers(result) {
  const examples = state.examples;
  examples.answers = result === null || result.answers === undefined ? [] : result.answers;
  $("examples").replaceChildren(
    ...examples.list.map((sentence, i) => exampleItem(sentence, examples.answers[i], i)),
  );
  $("examples-empty").hidden = examples.list.length > 0;
  showMessages("example-messages", result === null ? undefined : result.messages);
  showSelected();
}
