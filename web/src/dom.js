// SPDX-License-Identifier: MIT
// The page's elements by id, and the messages the module writes put under a view.
import { showText, textOf } from "./bytes.js";

export const $ = (id) => document.getElementById(id);

// The messages as bytes; the element is hidden while there are none.
export function showMessages(id, bytes) {
  const text = bytes === undefined ? "" : textOf(bytes);
  showText($(id), text);
  $(id).hidden = text === "";
}
