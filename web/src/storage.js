// SPDX-License-Identifier: MIT
// The editor's text kept in the browser's storage, as bytes, from one visit to the next.
import { base64Of, bytesOfBase64, textOf } from "./bytes.js";
import { $ } from "./dom.js";

const storageKey = "grammar-playground-bytes";
const oldStorageKey = "grammar-playground-text"; // what earlier pages kept: text, not bytes

// Browsers keep a few megabytes for a page, and base64 needs 4 characters for 3
// bytes; a larger text is not tried at every key.
const mostKept = 3 * 1024 * 1024;

export function savedText() {
  try {
    const kept = localStorage.getItem(storageKey);
    return kept !== null ? textOf(bytesOfBase64(kept)) : localStorage.getItem(oldStorageKey);
  } catch {
    return null;
  }
}

export function keepText(bytes) {
  try {
    if (bytes.length > mostKept) throw new RangeError("too large");
    localStorage.setItem(storageKey, base64Of(bytes));
    localStorage.removeItem(oldStorageKey);
    $("storage").textContent = "";
  } catch {
    $("storage").textContent = "Der Text ist zu gross, um ihn im Browser zu behalten.";
  }
}
