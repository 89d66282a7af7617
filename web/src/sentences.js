// SPDX-License-Identifier: MIT
// The view Saetze: the seed as the field holds it, the 24 sentences made after it and how each was made.
import { showText, textOf } from "./bytes.js";
import { showTree } from "./derivation.js";
import { $, showMessages } from "./dom.js";

// The seed srand() takes: a whole number 0 to 4294967295, written plainly; null
// for anything else, which then gets no sentences rather than another seed's.
export function seedValue() {
  const text = $("seed").value.trim();
  const seed = /^[0-9]{1,10}$/.test(text) ? Number(text) : NaN;
  return seed <= 2 ** 32 - 1 ? seed : null;
}

// Says whether the field holds a seed.
export function showSeed(seed) {
  $("seed-error").hidden = seed !== null;
  $("seed").setAttribute("aria-invalid", String(seed === null));
}

// A click on a sentence shows its derivation; `goToLine` hears a click on a node.
export function showSentences(result, goToLine) {
  const show = (item, sentence) => {
    for (const other of $("sentences").children) other.setAttribute("aria-pressed", String(other === item));
    showTree($("sentence-tree"), sentence.tree, goToLine);
  };
  $("sentences").replaceChildren(
    ...result.sentences.map((sentence) => {
      const item = document.createElement("li");
      const text = document.createElement("button");
      text.type = "button";
      text.className = "sentence";
      showText(text, textOf(sentence.text));
      item.title = sentence.words === 1 ? "1 Wort" : `${sentence.words} Woerter`;
      if (sentence.words === 0) item.className = "empty";
      text.addEventListener("click", () => show(item, sentence));
      item.append(text);
      return item;
    }),
  );
  showTree($("sentence-tree"), [], goToLine);
  showMessages("sentence-messages", result.messages);
}
