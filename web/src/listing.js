// SPDX-License-Identifier: MIT
// The view Liste: what grammar writes before its sentences, cut where it is long.
import { showText, textOf } from "./bytes.js";
import { $, showMessages } from "./dom.js";

export function showListing(result) {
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
