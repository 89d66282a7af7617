// SPDX-License-Identifier: MIT
// Measures the playground in headless Chromium: how soon the shipped grammar's
// sentences are shown, how soon an edit is re-analysed and shown, how soon ten
// examples' marks follow an edit, how soon the
// largest pictures drawn without asking appear, and the size of our module. It
// prints the figures beside their targets and never fails on them.
//
//   node web/bench/playground.bench.mjs [--loads 10] [--edits 40] [--pictures 5]
import { mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const pageFile = path.resolve(process.env.PLAYGROUND_PAGE ?? path.join(root, "build/web/index.html"));
const moduleFile = path.join(path.dirname(pageFile), "web", "playground_module.js");
const { values } = parseArgs({
  options: { loads: { type: "string" }, edits: { type: "string" }, pictures: { type: "string" } },
});
const loads = Number(values.loads ?? 10);
const edits = Number(values.edits ?? 40);
const pictures = Number(values.pictures ?? 5);

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
});

function summary(ms) {
  const sorted = [...ms].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `median ${at(0.5).toFixed(0)} ms, 90th percentile ${at(0.9).toFixed(0)} ms, slowest ${sorted.at(-1).toFixed(0)} ms`;
}

// From the start of navigation to the sentences on the page, in a fresh profile each time.
const ready = [];
for (let i = 0; i < loads; ++i) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(pathToFileURL(pageFile).href);
  await page.waitForFunction(() => document.body.dataset.readyMs !== undefined);
  // The first paint after the sentences were put on the page.
  ready.push(await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(performance.now())))));
  await context.close();
}

// From the key press to the first frame after all views show the edited text.
const context = await browser.createBrowserContext();
const page = await context.newPage();
await page.setViewport({ width: 1280, height: 800 });
await page.goto(pathToFileURL(pageFile).href);
await page.waitForFunction(() => document.body.dataset.readyMs !== undefined);
await page.evaluate(() => {
  window.benchmark = { pressed: 0, shown: [] };
  document.addEventListener("keydown", (event) => (window.benchmark.pressed = event.timeStamp), true);
  new MutationObserver(() =>
    requestAnimationFrame(() => window.benchmark.shown.push(performance.now() - window.benchmark.pressed)),
  ).observe(document.body, { attributeFilter: ["data-analysed"] });
});
await page.focus(".cm-content");
await page.keyboard.down("Control");
await page.keyboard.press("Home");
await page.keyboard.up("Control");
await page.keyboard.press("End"); // after the first line's last word
for (let i = 0; i < edits; ++i) {
  const before = await page.evaluate(() => window.benchmark.shown.length);
  await page.keyboard.press(i % 2 === 0 ? "x" : "Backspace");
  await page.waitForFunction((n) => window.benchmark.shown.length > n, {}, before);
  await new Promise((resolve) => setTimeout(resolve, 50)); // a typist's pause
}
const edited = await page.evaluate(() => window.benchmark.shown);

// From the key press to the first frame after the marks of ten examples answer
// the edited text: seven sentences the grammar made, three it cannot make.
const made = await page.$$eval("#sentences li", (items) => items.slice(0, 7).map((li) => li.textContent.trim()));
await page.click("#tab-beispiele");
await page.focus("#example");
for (const sentence of [...made, "zzz", "the the the", ""]) {
  const asked = await page.evaluate(() => Number(document.body.dataset.asked));
  await page.keyboard.type(`${sentence}\n`);
  await page.waitForFunction((job) => Number(document.body.dataset.answered) > job, {}, asked);
}
await page.evaluate(() => {
  window.benchmark.marked = [];
  new MutationObserver(() =>
    requestAnimationFrame(() => window.benchmark.marked.push(performance.now() - window.benchmark.pressed)),
  ).observe(document.body, { attributeFilter: ["data-answered"] });
});
await page.focus(".cm-content");
for (let i = 0; i < edits; ++i) {
  const before = await page.evaluate(() => window.benchmark.marked.length);
  await page.keyboard.press(i % 2 === 0 ? "x" : "Backspace");
  await page.waitForFunction((n) => window.benchmark.marked.length > n, {}, before);
  await new Promise((resolve) => setTimeout(resolve, 50));
}
const marked = await page.evaluate(() => window.benchmark.marked);

// Random grammars of `categories` categories with `uses` random uses each, as
// large as the page draws without asking with each layout: the time from Oeffnen
// to the picture on the page, and the layout the page chose.
function randomGrammar(categories, uses, seed) {
  let state = seed;
  const next = () => (state = (state * 1103515245 + 12345) % 2 ** 31) % categories;
  const lines = ["<sentence> <c0>"];
  for (let c = 0; c < categories; ++c) {
    lines.push(`<c${c}> ${Array.from({ length: uses }, () => `<c${next()}>`).join(" ")}`, `<c${c}> end`);
  }
  return lines.join("\n") + "\n";
}
const scratch = mkdtempSync(path.join(os.tmpdir(), "playground-bench-"));
const families = [
  { what: "33 categories, 3 uses each (dot's bound: 100 edges)", categories: 33, uses: 3 },
  { what: "390 categories, 2 uses each (the quick layout's bound: 1200 nodes and edges)", categories: 390, uses: 2 },
  { what: "75 categories, 15 uses each (the same bound, dense)", categories: 75, uses: 15 },
];
await page.click("#tab-bild");
const drawings = [];
for (const family of families) {
  const ms = [];
  const layouts = new Set();
  for (let seed = 1; seed <= pictures; ++seed) {
    const file = path.join(scratch, `picture-${family.categories}-${seed}.txt`);
    writeFileSync(file, randomGrammar(family.categories, family.uses, seed));
    await page.evaluate(() => document.getElementById("picture").replaceChildren());
    const input = await page.$("#file");
    const started = await page.evaluate(() => performance.now());
    await input.uploadFile(file);
    await page.waitForSelector("#picture svg", { timeout: 120_000 });
    const painted = await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r(performance.now()))));
    ms.push(painted - started);
    const offer = await page.$eval("#picture-offer", (o) => (o.hidden ? "" : o.textContent));
    layouts.add(offer.includes("schnell gezeichnet") ? "quick layout" : "dot");
  }
  const layout = [...layouts].join(" and ");
  drawings.push(`picture of ${family.what}, ${layout}, ${pictures} grammars: ${summary(ms)}; target 2000 ms`);
}
rmSync(scratch, { recursive: true, force: true });
await browser.close();

const size = statSync(moduleFile).size;
console.log(`page ready with the shipped grammar's sentences (${loads} loads): ${summary(ready)}; target 1000 ms`);
console.log(`edit re-analysed and shown (${edits} edits): ${summary(edited)}; target 150 ms`);
console.log(`ten examples' marks updated after an edit (${edits} edits): ${summary(marked)}; target 150 ms`);
for (const line of drawings) console.log(line);
console.log(`our WebAssembly module with its glue: ${(size / 1024).toFixed(0)} KiB; target 1024 KiB`);
