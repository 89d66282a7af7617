// SPDX-License-Identifier: MIT
// A derivation as a tree: a node per category expanded, each a button to the line its alternative stands on.
import { showText, textOf } from "./bytes.js";

// `tree`: the module's nodes in order, each with its depth; `goToLine` hears a click.
export function showTree(element, tree, goToLine) {
  const nodes = (tree ?? []).map((node) => {
    const item = document.createElement("li");
    item.style.paddingLeft = `${node.depth * 1.25}em`;
    const button = document.createElement("button");
    button.type = "button";
    button.className = "node";
    // For the browser test, which reads each node's line, also of one without a line to go to.
    button.dataset.line = String(node.line);
    const text = document.createElement("span");
    showText(text, textOf(node.text));
    const line = document.createElement("span");
    line.className = "line";
    line.textContent = node.line > 0 ? `Zeile ${node.line}` : "";
    button.append(text, line);
    if (node.line > 0) button.addEventListener("click", () => goToLine(node.line));
    item.append(button);
    return item;
  });
  element.replaceChildren(...nodes);
  element.hidden = nodes.length === 0;
}
