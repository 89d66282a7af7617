// SPDX-License-Identifier: MIT
// The view Pruefung: the checker's findings, each a button to its line, and its summary.
import { showText, textOf } from "./bytes.js";
import { $, showMessages } from "./dom.js";

function findingButton(f, goToLine) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = `finding ${f.level.toLowerCase()}`;
  // For the browser test, which finds a finding by its line.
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
  return button;
}

// Shows a check's findings, or the message why there are none, and returns
// them with their texts as strings; a click on one calls `goToLine`.
export function showFindings(result, goToLine) {
  const list = $("findings");
  if (result.findings === undefined) {
    list.replaceChildren();
    showMessages("check-messages", result.messages);
    $("summary").textContent = "";
    return [];
  }
  showMessages("check-messages", undefined);
  const findings = result.findings.map((f) => ({ ...f, text: textOf(f.text) }));
  list.replaceChildren(
    ...findings.map((f) => {
      const item = document.createElement("li");
      item.append(findingButton(f, goToLine));
      return item;
    }),
  );
  const more = result.count - result.findings.length;
  $("findings-cut").hidden = more <= 0;
  $("findings-cut").textContent = more > 0 ? `und ${more} weitere` : "";
  showText($("summary"), textOf(result.summary));
  return findings;
}
