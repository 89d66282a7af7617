// SPDX-License-Identifier: MIT
// Text files the user opens into the page and saves from it.
import { bytesOf, textOf } from "./bytes.js";
import { $ } from "./dom.js";

// The button `buttonId` opens the hidden file field `fieldId`; `opened` hears the
// chosen file's name and its text as read, a byte-order mark too.
export function onFileOpened(buttonId, fieldId, opened) {
  const field = $(fieldId);
  $(buttonId).addEventListener("click", () => field.click());
  field.addEventListener("change", async () => {
    const file = field.files[0];
    if (!file) return;
    const text = textOf(new Uint8Array(await file.arrayBuffer()));
    field.value = ""; // so that choosing the same file again is a change too
    opened(file.name, text);
  });
}

// Offers `text` to the browser as a download named `name`.
export function saveText(name, text) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytesOf(text)], { type: "text/plain" }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}
