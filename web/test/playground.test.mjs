// SPDX-License-Identifier: MIT
// Drives the playground page from disk in Chromium and holds what it shows against
// what the programs grammar and grammar-check write for the same file.
//
//   node web/test/playground.test.mjs [--screenshot docs/playground.png]
//
// PLAYGROUND_PAGE (build/web/index.html), GRAMMAR_BIN_DIR (build/default or
// build/run, where grammar and grammar-check are) and CHROMIUM (/usr/bin/chromium)
// say where things are.
import { spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const pageFile = path.resolve(process.env.PLAYGROUND_PAGE ?? path.join(root, "build/web/index.html"));
const pageUrl = pathToFileURL(pageFile).href;
const pageFolderUrl = pathToFileURL(path.dirname(pageFile)).href + "/";
const binDir =
  process.env.GRAMMAR_BIN_DIR ??
  ["build/default", "build/run"].map((d) => path.join(root, d)).find((d) => existsSync(path.join(d, "grammar")));
const { values: options } = parseArgs({ options: { screenshot: { type: "string" }, only: { type: "string" } } });

const shipped = readFileSync(path.join(root, "grammatik.txt"));
const scratch = mkdtempSync(path.join(os.tmpdir(), "playground-test-"));

// ---- The programs themselves, run on a grammatik.txt of the given bytes

function runProgram(name, bytes, args = []) {
  if (binDir === undefined) throw new Error("grammar not built: run cmake --workflow --preset test (or run) first");
  const dir = mkdtempSync(path.join(scratch, "run-"));
  writeFileSync(path.join(dir, "grammatik.txt"), bytes);
  // Capped as the C++ tests cap their runs: a run gone wrong fails, it does not hang or fill memory.
  const run = spawnSync(path.join(binDir, name), args, { cwd: dir, timeout: 60_000, maxBuffer: 16 << 20 });
  if (run.error) throw run.error;
  return { stdout: run.stdout, stderr: run.stderr.toString("utf8"), status: run.status };
}

// What grammar writes before its sentences: the lines with the listing's arrow.
function listingOf(stdout) {
  const text = stdout.toString("utf8");
  let end = 0;
  while (end < text.length) {
    const next = text.indexOf("\n", end);
    if (next < 0 || !text.slice(end, next).includes(" <- ")) break;
    end = next + 1;
  }
  return text.slice(0, end);
}

function fileFor(name, bytes) {
  const file = path.join(scratch, name);
  writeFileSync(file, bytes);
  return file;
}

// ---- The page

async function openPage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const trouble = [];
  let workers = 0;
  page.on("console", (message) => {
    if (message.type() === "error") trouble.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => trouble.push(`page error: ${error.message}`));
  page.on("request", (request) => {
    const url = request.url();
    const inPlace = url.startsWith(pageFolderUrl) || url.startsWith("blob:") || url.startsWith("data:");
    if (!inPlace) trouble.push(`request: ${url}`);
  });
  page.on("workercreated", () => (workers += 1));
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(pageUrl);
  await settled(page);
  return { page, context, trouble, workers: () => workers };
}

async function closePage(opened) {
  await opened.context.close();
  if (opened.trouble.length > 0) throw new Error(opened.trouble.join("\n"));
}

// Until the views show the newest text and seed.
async function settled(page) {
  await page.waitForFunction(() => {
    const { asked, analysed } = document.body.dataset;
    return asked !== undefined && asked === analysed;
  });
}

async function views(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const shown = (id) => !document.getElementById(id).hidden;
    return {
      sentences: [...document.querySelectorAll("#sentences li")].map((li) => li.textContent),
      sentenceMessages: shown("sentence-messages") ? text("sentence-messages") : "",
      listing: text("listing"),
      listingMessages: shown("listing-messages") ? text("listing-messages") : "",
      findings: [...document.querySelectorAll("#findings .finding")].map((b) => ({
        line: Number(b.dataset.line),
        level: b.querySelector(".level").textContent,
        text: b.querySelector(".text").textContent,
      })),
      summary: text("summary"),
      cursor: text("cursor"),
    };
  });
}

// grammar-check's report, as the page's Pruefung shows it.
function reportOf(shown) {
  const lines = shown.findings.map((f) => `grammatik.txt:${f.line}: ${f.level}: ${f.text}\n`);
  return lines.join("") + shown.summary + "\n";
}

// Until the views show what was asked for after `action`.
async function afterChange(page, action) {
  const before = await page.evaluate(() => Number(document.body.dataset.asked));
  await action();
  await page.waitForFunction((job) => Number(document.body.dataset.asked) > job, {}, before);
  await settled(page);
}

async function openFile(page, file) {
  const input = await page.$("#file");
  await afterChange(page, () => input.uploadFile(file));
}

async function setSeed(page, seed) {
  await page.$eval(
    "#seed",
    (field, value) => {
      field.value = value;
      field.dispatchEvent(new Event("input"));
    },
    String(seed),
  );
  await settled(page);
}

// The text as Speichern saves it.
async function savedBytes(opened) {
  const folder = mkdtempSync(path.join(scratch, "download-"));
  const session = await opened.page.browser().target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", {
    behavior: "allow",
    downloadPath: folder,
    browserContextId: opened.context.id,
    eventsEnabled: true,
  });
  const done = new Promise((resolve) =>
    session.on("Browser.downloadProgress", (event) => event.state === "completed" && resolve()),
  );
  await opened.page.click("#save");
  await done;
  await session.detach();
  return readFileSync(path.join(folder, "grammatik.txt"));
}

async function showTab(page, name) {
  await page.click(`#tab-${name}`);
}

// Types at the end of the text, on the empty line after its last line feed.
async function typeAtEnd(page, text) {
  await page.focus(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
  await page.keyboard.type(text);
  await settled(page);
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

function assertEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}:\n  got      ${a.slice(0, 2000)}\n  expected ${e.slice(0, 2000)}`);
}

function plainWords(bytes) {
  const words = new Set();
  for (const line of bytes.toString("utf8").split("\n")) {
    for (const word of line.split(/[ \t\v\f\r]+/).filter(Boolean).slice(1)) {
      if (!(word.length >= 2 && word.startsWith("<") && word.endsWith(">"))) words.add(word);
    }
  }
  return words;
}

// ---- The cases

const tests = [];
const test = (name, body) => tests.push({ name, body });

test("the shipped grammar: its listing byte for byte, 24 sentences of its words, seeds, findings", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const native = runProgram("grammar", shipped);
  let shown = await views(page);
  assert(Buffer.from(shown.listing, "utf8").equals(Buffer.from(listingOf(native.stdout), "utf8")), "listing");
  assertEqual(shown.listingMessages, "", "messages of the reading");

  await setSeed(page, 1);
  const first = (await views(page)).sentences;
  assertEqual(first.length, 24, "number of sentences");
  const words = plainWords(shipped);
  for (const sentence of first) {
    assert(sentence.endsWith(" "), `every word is followed by a blank: ${JSON.stringify(sentence)}`);
    const used = sentence.split(" ").filter(Boolean);
    assert(used.length > 0, "a sentence of the shipped grammar has words");
    for (const word of used) assert(words.has(word), `"${word}" is no word of the grammar`);
  }
  await setSeed(page, 2);
  const second = (await views(page)).sentences;
  assert(JSON.stringify(second) !== JSON.stringify(first), "another seed gives other sentences");
  await setSeed(page, 1);
  assertEqual((await views(page)).sentences, first, "the same seed gives the same sentences");

  shown = await views(page);
  assertEqual(reportOf(shown), runProgram("grammar-check", shipped).stdout.toString("utf8"), "findings");
  await closePage(opened);
});

test("the file reader's rules: CR LF, NUL, a blank line, a BOM, a control byte and a line past 255 bytes", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const bytes = Buffer.concat([
    Buffer.from("\xEF\xBB\xBF<start> x\r\n", "latin1"),
    Buffer.from("<sentence> <greeting> <greeting>\r\n"),
    Buffer.from("<greeting> hello\0 <ignored> words\n"),
    Buffer.from("\n"),
    Buffer.from("<greeting> hi\tthere\r\n"),
    Buffer.from("<greeting> hello\n"),
    Buffer.from("<odd\x01> \\x\n"),
    Buffer.from("<long> " + "a".repeat(248) + "\r\n"), // 256 bytes before its line feed, with the CR
    Buffer.from("<greeting> never\n"),
  ]);
  await openFile(page, fileFor("rules.txt", bytes));
  const native = runProgram("grammar", bytes);
  const shown = await views(page);
  assertEqual(shown.listing, listingOf(native.stdout), "listing");
  assertEqual(shown.listingMessages, native.stderr, "the warning for the long line");
  assert(native.stderr.startsWith("Zeile 8 der Datei grammatik.txt ist laenger als 255 Zeichen"), native.stderr);
  assertEqual(reportOf(shown), runProgram("grammar-check", bytes).stdout.toString("utf8"), "findings");
  const greetings = new Set(["hello", "hi there"]);
  assertEqual(shown.sentences.length, 24, "number of sentences");
  for (const sentence of shown.sentences) {
    const [a, b, ...rest] = sentence.trimEnd().split(/ (?=hello|hi)/);
    assert(greetings.has(a) && greetings.has(b) && rest.length === 0, `sentence ${JSON.stringify(sentence)}`);
  }
  assert((await savedBytes(opened)).equals(bytes), "Speichern writes the bytes Oeffnen read");
  await closePage(opened);
});

test("a typed undefined word: its Fehler at its line, marked, and a click there; the picture; a reload", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const lines = shipped.toString("utf8").split("\n").length; // the empty line after the last line feed
  await typeAtEnd(page, "<object> <nuon>\n<lonely> <verb>");
  const text = await savedBytes(opened);
  assert(text.toString("utf8").endsWith("\n<object> <nuon>\n<lonely> <verb>"), "the typed text");
  let shown = await views(page);
  assertEqual(reportOf(shown), runProgram("grammar-check", text).stdout.toString("utf8"), "findings");
  const undefinedWord = shown.findings.find((f) => f.text.startsWith("Kategorie <nuon> ist nicht definiert"));
  assert(undefinedWord !== undefined && undefinedWord.level === "Fehler", "a Fehler for <nuon>");
  assertEqual(undefinedWord.line, lines, "the line of the Fehler");
  const marked = await page.$$eval(".cm-line.finding-line.fehler", (ls) => ls.map((l) => l.textContent));
  assert(marked.includes("<object> <nuon>"), `the line is marked in the editor: ${JSON.stringify(marked)}`);

  await page.focus(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  assertEqual((await views(page)).cursor, "Zeile 1, Spalte 1", "the cursor at the start");
  await showTab(page, "pruefung");
  await page.click(`#findings .finding.fehler[data-line="${lines}"]`);
  shown = await views(page);
  assertEqual(shown.cursor, `Zeile ${lines}, Spalte 1`, "the cursor after the click");
  assert(await page.$eval(".cm-content", (c) => c.contains(document.activeElement)), "the editor has the focus");
  if (options.screenshot) await page.screenshot({ path: path.resolve(options.screenshot) });

  // The picture marks its nodes as the checker's DOT says.
  await showTab(page, "bild");
  await page.waitForSelector("#picture svg");
  const dot = runProgram("grammar-check", text, ["--dot"]).stdout.toString("utf8");
  const expected = new Map();
  for (const [, label, attributes] of dot.matchAll(/^ {2}n\d+ \[label="([^"]*)"(.*)\];$/gm)) {
    expected.set(label, {
      undefined: attributes.includes("style=dashed, color=red"),
      unreachable: attributes.includes("color=grey"),
      cyclic: attributes.includes("peripheries=2"),
    });
  }
  const drawn = await page.$$eval("#picture svg g.node", (nodes) =>
    nodes.map((node) => {
      const shapes = [...node.querySelectorAll("polygon")];
      return {
        label: node.querySelector("text").textContent,
        undefined: shapes[0].getAttribute("stroke") === "red" && shapes[0].hasAttribute("stroke-dasharray"),
        unreachable: shapes[0].getAttribute("stroke") === "grey",
        cyclic: shapes.length === 2,
      };
    }),
  );
  assertEqual(drawn.length, expected.size, "nodes drawn");
  for (const node of drawn) assertEqual(node, { label: node.label, ...expected.get(node.label) }, "node");
  for (const marking of ["undefined", "unreachable", "cyclic"]) {
    assert(drawn.some((node) => node[marking]), `some node is drawn ${marking}`);
  }
  const edges = await page.$$eval("#picture svg g.edge", (e) => e.length);
  assertEqual(edges, dot.split("\n").filter((l) => l.includes(" -> ")).length, "edges drawn");

  await page.reload();
  await settled(page);
  assert((await savedBytes(opened)).equals(text), "the text survives a reload");
  await closePage(opened);
});

test("a grammar that fails gets the program's messages", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  // Each fails at its first sentence, whatever the draws.
  const levels = ["<sentence>", "<a>", "<b>", "<c>", "<d>", "<e>", "<f>"];
  const tenfold = levels.slice(0, -1).map((c, i) => `${c} ${Array(10).fill(levels[i + 1]).join(" ")}\n`);
  const cases = [
    "<sentence> <nuon>\n<noun> cat\n", // undefined
    "<sentence> <x>\n<x> <x> <x>\n", // never ends
    `${tenfold.join("")}<f> ${Array(10).fill("w").join(" ")}\n`, // 10,000,000 words at the shortest
  ];
  for (const [i, grammar] of cases.entries()) {
    const bytes = Buffer.from(grammar);
    await openFile(page, fileFor(`failing-${i}.txt`, bytes));
    const native = runProgram("grammar", bytes);
    const shown = await views(page);
    assert(native.status === 1 && native.stderr !== "", `grammar fails on ${JSON.stringify(grammar)}`);
    assertEqual(listingOf(native.stdout), native.stdout.toString("utf8"), "grammar writes no sentence");
    assertEqual(shown.sentences, [], "no sentence before the failure");
    assertEqual(shown.sentenceMessages, native.stderr, `the messages for ${JSON.stringify(grammar)}`);
  }
  await closePage(opened);
});

test("what is shown stays bounded: a long sentence cut with its count, a large picture on request", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const ten = (name) => Array(10).fill(name).join(" ");
  const leaf = Array.from({ length: 50 }, (_, i) => `w${i}`);
  const long = `<sentence> ${ten("<b>")}\n<b> ${ten("<c>")}\n<c> ${leaf.join(" ")}\n`;
  await openFile(page, fileFor("long.txt", long));
  const cut = [0, 1, 2, 3].map(() => leaf.join(" ") + " ").join("") + "... (5000 Woerter)";
  assertEqual((await views(page)).sentences, Array(24).fill(cut), "the cut sentences");

  const chain = Array.from({ length: 400 }, (_, i) => `<k${i}> <k${i + 1}>`).join("\n");
  await openFile(page, fileFor("chain.txt", `<sentence> <k0>\n${chain}\n<k400> end\n`));
  await showTab(page, "bild");
  await page.waitForSelector("#picture-large:not([hidden])");
  const notice = await page.$eval("#picture-large-text", (p) => p.textContent);
  assert(notice.startsWith("Das Bild hat 402 Kategorien"), notice);
  assertEqual(await page.$("#picture svg"), null, "no picture before it is asked for");
  await page.click("#picture-draw");
  await page.waitForSelector("#picture svg", { timeout: 60_000 });
  assertEqual(await page.$$eval("#picture svg g.node", (n) => n.length), 402, "nodes drawn");
  await closePage(opened);
});

test("an edit while the sentences are still being made ends that worker for a fresh one", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  // 24 empty sentences of 11,111,111 expansions each: seconds of work for the worker.
  const levels = ["<sentence>", "<a>", "<b>", "<c>", "<d>", "<e>", "<f>", "<g>"];
  const lines = levels.slice(0, -1).map((c, i) => `${c} ${Array(10).fill(levels[i + 1]).join(" ")}`);
  const slow = `${lines.join("\n")}\n<g>\n`;
  const input = await page.$("#file");
  await input.uploadFile(fileFor("slow.txt", slow));
  await page.waitForFunction(() => document.getElementById("listing").textContent.startsWith("<a>"));
  const busy = await page.evaluate(() => document.body.dataset.asked !== document.body.dataset.analysed);
  assert(busy, "the sentences of the slow grammar were still being made");
  const workers = opened.workers();
  await page.focus(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.type("<sentence> quick\n");
  await settled(page);
  assert(opened.workers() > workers, "a fresh worker was started");
  const shown = await views(page);
  assertEqual(shown.sentences, Array(24).fill("quick "), "the sentences of the edit");
  assertEqual(shown.listing, "<sentence>   <- quick  | \n", "the listing of the edit");
  await closePage(opened);
});

// ---- Running them

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  // Chromium's sandbox needs user namespaces, which a root CI run may not have.
  args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
});
let passed = 0;
let failed = 0;
try {
  for (const { name, body } of tests) {
    if (options.only !== undefined && !name.includes(options.only)) continue;
    try {
      await body(browser);
      passed += 1;
      console.log(`ok - ${name}`);
    } catch (error) {
      failed += 1;
      console.log(`not ok - ${name}\n  ${String(error.stack ?? error).replaceAll("\n", "\n  ")}`);
    }
  }
} finally {
  await browser.close();
  rmSync(scratch, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
