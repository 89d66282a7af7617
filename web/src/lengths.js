// SPDX-License-Identifier: MIT
// The view Laengen: the chance of each number of words as bars, the lengths of a run's sentences marked below them.
import { textOf } from "./bytes.js";
import { $, showMessages } from "./dom.js";
import { state } from "./state.js";

const svgNs = "http://www.w3.org/2000/svg";
const height = 220;
const margin = { left: 8, right: 8, top: 22, bottom: 38 };

function svgElement(name, attributes, title) {
  const element = document.createElementNS(svgNs, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, String(value));
  if (title !== undefined) {
    const hint = document.createElementNS(svgNs, "title");
    hint.textContent = title;
    element.append(hint);
  }
  return element;
}

const wordsText = (k) => (k === 1 ? "1 Wort" : `${k} Woerter`);

// Per length, how many of the sentences shown have it.
function lengthCounts(words) {
  const counts = new Map();
  for (const k of words) counts.set(k, (counts.get(k) ?? 0) + 1);
  return counts;
}

function chart(result, words, width) {
  const bars = result.exactly.map((chance, k) => ({ chance, title: `${wordsText(k)}: ${textOf(chance.text)}` }));
  const never = { chance: result.never, title: `endet nie: ${textOf(result.never.text)}`, never: true };
  const slots = bars.length + 2; // a gap, then the bar of never ending
  const slot = (width - margin.left - margin.right) / slots;
  const highest = Math.max(...bars.map((b) => b.chance.share), never.chance.share, Number.MIN_VALUE);
  const plot = height - margin.top - margin.bottom;
  const svg = svgElement("svg", { width, height, viewBox: `0 0 ${width} ${height}`, role: "img" });
  svg.append(svgElement("title", {}));
  svg.firstChild.textContent = "Die Chance jeder Satzlaenge";
  const base = margin.top + plot;
  const barAt = (bar, i) => {
    const h = bar.chance.share > 0 ? Math.max((bar.chance.share / highest) * plot, 1) : 0;
    const x = margin.left + i * slot;
    const group = svgElement("g", { class: bar.never ? "bar never" : "bar" }, bar.title);
    // The whole column answers the pointer, so that a short bar is easy to hit.
    group.append(svgElement("rect", { x, y: margin.top, width: slot, height: plot, class: "hit" }));
    group.append(svgElement("rect", { x: x + slot * 0.1, y: base - h, width: slot * 0.8, height: h }));
    return group;
  };
  svg.append(...bars.map(barAt), barAt(never, slots - 1));
  svg.append(svgElement("line", { x1: margin.left, x2: width - margin.right, y1: base, y2: base, class: "axis" }));
  const label = (x, text, anchor = "middle") => {
    const t = svgElement("text", { x, y: base + 16, "text-anchor": anchor, class: "label" });
    t.textContent = text;
    return t;
  };
  const step = Math.max(1, Math.ceil(bars.length / Math.max(1, Math.floor(width / 60))));
  for (let k = 0; k < bars.length; k += step) svg.append(label(margin.left + (k + 0.5) * slot, String(k)));
  svg.append(label(width - margin.right, "nie", "end"));
  const top = svgElement("text", { x: margin.left, y: 14, class: "label" });
  top.textContent = `hoechster Balken: ${textOf(bars.concat(never).find((b) => b.chance.share === highest).chance.text)}`;
  svg.append(top);
  for (const [k, count] of lengthCounts(words)) {
    const i = Math.min(k, bars.length - 1);
    const x = margin.left + (i + 0.5) * slot;
    const y = base + 22;
    const title = `${count} der ${result.sentencesPerRun} Saetze ${count === 1 ? "hat" : "haben"} ${wordsText(k)}`;
    svg.append(svgElement("path", { d: `M${x} ${y - 4} l-5 9 h10 z`, class: "made" }, title));
  }
  return svg;
}

// Drawn for the view's width, so only while it shows; `words` are the sentences' lengths.
export function showLengths(result, words) {
  state.lengths = { result, words };
  drawLengths();
}

export function drawLengths() {
  const { result, words } = state.lengths;
  const view = $("view-laengen");
  if (view.hidden || result === null) return;
  showMessages("lengths-messages", result.messages);
  const width = Math.max($("lengths").clientWidth, 200);
  $("lengths").replaceChildren(...(result.exactly === undefined ? [] : [chart(result, words, width)]));
}
