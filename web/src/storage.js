// SPDX-License-Identifier: MIT
// The editor's text and the example sentences kept in the browser's storage, as bytes, from one visit to the next.
import { base64Of, bytesOfBase64, textOf } from "./bytes.js";
import { $ } from "./dom.js";

const storageKey = "grammar-playground-bytes";
const examplesKey = "grammar-playground-examples";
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

// The examples as JSON, which keeps a stray byte's surrogate as an escape.
export function savedExamples() {
  try {
    const kept = JSON.parse(localStorage.getItem(examplesKey) ?? "[]");
    return Array.isArray(kept) ? kept.filter((sentence) => typeof sentence === "string") : [];
  } catch {
    return [];
  }
}

export function keepExamples(list) {
  try {
    localStorage.setItem(examplesKey, JSON.stringify(list));
  } catch {
    $("storage").textContent = "Die Beispiele sind zu gross, um sie im Browser zu behalten.";
  }
}
