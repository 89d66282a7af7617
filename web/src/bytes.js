// SPDX-License-Identifier: MIT
// A file's bytes as the page's text and back. A byte that is not part of valid
// UTF-8 stands for itself as a lone surrogate U+DC80-U+DCFF, which valid UTF-8
// can never hold, so every file survives the editor byte for byte.

const strict = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true });
const encoder = new TextEncoder();
const rawByte = /[\udc80-\udcff]/u;
const rawBytes = /[\udc80-\udcff]/gu;

// The length of the well-formed UTF-8 character at `i`, or 0 where there is none.
function characterAt(bytes, i) {
  const first = bytes[i];
  const follows = (j, low = 0x80, high = 0xbf) => j < bytes.length && bytes[j] >= low && bytes[j] <= high;
  if (first < 0x80) return 1;
  if (first >= 0xc2 && first <= 0xdf) return follows(i + 1) ? 2 : 0;
  if (first >= 0xe0 && first <= 0xef) {
    const low = first === 0xe0 ? 0xa0 : 0x80;
    const high = first === 0xed ? 0x9f : 0xbf;
    return follows(i + 1, low, high) && follows(i + 2) ? 3 : 0;
  }
  if (first >= 0xf0 && first <= 0xf4) {
    const low = first === 0xf0 ? 0x90 : 0x80;
    const high = first === 0xf4 ? 0x8f : 0xbf;
    return follows(i + 1, low, high) && follows(i + 2) && follows(i + 3) ? 4 : 0;
  }
  return 0;
}

export function textOf(bytes) {
  try {
    return strict.decode(bytes);
  } catch {
    // Not UTF-8: decoded run by run, each stray byte kept as its surrogate.
  }
  const parts = [];
  let start = 0;
  let i = 0;
  while (i < bytes.length) {
    const length = characterAt(bytes, i);
    if (length > 0) {
      i += length;
      continue;
    }
    parts.push(strict.decode(bytes.subarray(start, i)), String.fromCharCode(0xdc00 + bytes[i]));
    i += 1;
    start = i;
  }
  parts.push(strict.decode(bytes.subarray(start)));
  return parts.join("");
}

export function bytesOf(text) {
  if (!rawByte.test(text)) return encoder.encode(text);
  const chunks = [];
  let from = 0;
  for (const match of text.matchAll(rawBytes)) {
    chunks.push(encoder.encode(text.slice(from, match.index)), Uint8Array.of(match[0].charCodeAt(0) - 0xdc00));
    from = match.index + 1;
  }
  chunks.push(encoder.encode(text.slice(from)));
  const bytes = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

export function rawByteCount(text) {
  return rawByte.test(text) ? text.match(rawBytes).length : 0;
}

export const isRawByte = (code) => code >= 0xdc80 && code <= 0xdcff;

// A stray byte as the page shows it everywhere: `\xe4`, marked.
export function rawByteMark(code) {
  const mark = document.createElement("span");
  mark.className = "raw-byte";
  mark.textContent = `\\x${(code - 0xdc00).toString(16)}`;
  mark.title = "Ein Byte, das kein UTF-8 ist";
  return mark;
}

// Characters that show nothing or act on the text around them: C1 controls, the
// soft hyphen, zero-width and direction marks, the byte order mark. They are shown
// as their code, like a stray byte, so that no two different names look alike.
export const markedCharacter =
  /[\udc80-\udcff\u0080-\u009f\u00ad\u200b-\u200f\u2028-\u202e\u2060-\u2064\u2066-\u206f\ufeff]/u;
const marked = new RegExp(`(${markedCharacter.source})`, "u");

// A stray byte or an invisible character as the page shows it everywhere: `\xe4`, `\u009b`, marked.
export function mark(code) {
  if (isRawByte(code)) return rawByteMark(code);
  const shown = document.createElement("span");
  shown.className = "invisible";
  shown.textContent = `\\u${code.toString(16).padStart(4, "0")}`;
  shown.title = "Ein unsichtbares Zeichen";
  return shown;
}

// Puts `text` into `element` as text, never as markup, with its stray bytes and
// invisible characters marked.
export function showText(element, text) {
  const parts = text.split(marked);
  if (parts.length === 1) {
    element.textContent = text;
    return;
  }
  element.replaceChildren(
    ...parts.map((part, i) => (i % 2 === 1 ? mark(part.charCodeAt(0)) : document.createTextNode(part))),
  );
}

// Bytes as base64 and back, for the browser's storage, which keeps only strings.
export function base64Of(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

export function bytesOfBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}
