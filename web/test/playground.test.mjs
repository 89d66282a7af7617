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

const cappedRun = path.join(root, "tests/capped.sh");
const shipped = readFileSync(path.join(root, "grammatik.txt"));
const scratch = mkdtempSync(path.join(os.tmpdir(), "playground-test-"));

// ---- The programs themselves, run on a grammatik.txt of the given bytes

function runProgram(name, bytes, args = []) {
  if (binDir === undefined) throw new Error("grammar not built: run cmake --workflow --preset test (or run) first");
  const dir = mkdtempSync(path.join(scratch, "run-"));
  writeFileSync(path.join(dir, "grammatik.txt"), bytes);
  // Under the runner of the C++ tests, with their caps: a run gone wrong fails, it does not hang
  // or fill memory. The streams are pipes, which no file cap holds; maxBuffer holds them.
  const caps = [String(16 << 20), "60", "4096"];
  const run = spawnSync(cappedRun, [...caps, path.join(binDir, name), ...args], { cwd: dir, maxBuffer: 16 << 20 });
  if (run.error) throw run.error;
  return { stdout: run.stdout, stderr: run.stderr.toString("utf8"), status: run.status };
}

// What grammar writes before its sentences: the lines with the listing's arrow,
// decoded as UTF-8 unless told otherwise.
function listingOf(stdout, decode = (bytes) => bytes.toString("utf8")) {
  const text = stdout.toString("latin1");
  let end = 0;
  while (end < text.length) {
    const next = text.indexOf("\n", end);
    if (next < 0 || !text.slice(end, next).includes(" <- ")) break;
    end = next + 1;
  }
  return decode(Buffer.from(text.slice(0, end), "latin1"));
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
  let workersEnded = 0;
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
  page.on("workerdestroyed", () => (workersEnded += 1));
  page.on("dialog", async (dialog) => {
    trouble.push(`dialog: ${dialog.message()}`);
    await dialog.dismiss();
  });
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(pageUrl);
  await settled(page);
  return { page, context, trouble, workers: () => workers, workersEnded: () => workersEnded };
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

// The text as Speichern saves it, or what another button saves.
async function savedBytes(opened, button = "#save", name = "grammatik.txt") {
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
  await opened.page.click(button);
  await done;
  await session.detach();
  return readFileSync(path.join(folder, name));
}

async function showTab(page, name) {
  await page.click(`#tab-${name}`);
}

// Puts the cursor at the end of the text, on the empty line after its last line feed.
async function toEnd(page) {
  await page.focus(".cm-content");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
}

// Types `text` there key by key, as a user does.
async function typeAtEnd(page, text) {
  await toEnd(page);
  await page.keyboard.type(text);
  await settled(page);
}

// Inserts `text` at the end in one edit, as a paste does: typed key by key, its
// partial lines ("<c0") would be other pictures, and whether their analyses came
// in before the next key would depend on the machine's load.
async function pasteAtEnd(page, text) {
  await toEnd(page);
  await page.keyboard.sendCharacter(text);
  await settled(page);
}

// Polls a condition of this process, for at most 30 s.
async function until(condition, what) {
  for (let i = 0; i < 1200 && !condition(); ++i) await new Promise((resolve) => setTimeout(resolve, 25));
  assert(condition(), `never: ${what}`);
}

function assert(condition, message) {
  if (!condition) throw new Error(message);
}

function assertEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}:\n  got      ${a.slice(0, 2000)}\n  expected ${e.slice(0, 2000)}`);
}

// Output as the page shows it: a byte that is not UTF-8 as \xe4. Only for
// fixtures whose bytes past 0x7f are all single stray ones, like Latin-1 text.
function shownAsLatin1(bytes) {
  return Buffer.from(bytes)
    .toString("latin1")
    .replace(/[\x80-\xff]/g, (c) => `\\x${c.charCodeAt(0).toString(16)}`);
}

// Text as the page's views show it: an invisible character (C1, zero-width,
// direction marks, the byte order mark) as its code, \ufeff.
function markedInPage(text) {
  return text.replace(
    /[\u0080-\u009f\u00ad\u200b-\u200f\u2028-\u202e\u2060-\u2064\u2066-\u206f\ufeff]/gu,
    (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, "0")}`,
  );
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
  assertEqual(shown.listing, markedInPage(listingOf(native.stdout)), "listing");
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

test("the editor marks each line with findings by its gravest level, all of them in its title", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const gravity = ["Fehler", "Warnung", "Hinweis"];
  // A Warnung and a Hinweis on line 1; a Fehler and a Hinweis on line 1, a Hinweis alone on line 3.
  const grammars = ["<sentence> <sentence> <sentence>\n<sentence> a\n", "<sentence> a <x>\n<sentence> b\n<sentence> b\n"];
  for (const grammar of grammars) {
    await openFile(page, fileFor("levels.txt", grammar));
    const byLine = new Map();
    for (const [, line, level, text] of runProgram("grammar-check", Buffer.from(grammar))
      .stdout.toString("utf8")
      .matchAll(/^grammatik\.txt:(\d+): (\w+): (.*)$/gm)) {
      const seen = byLine.get(line) ?? { level, texts: [] };
      if (gravity.indexOf(level) < gravity.indexOf(seen.level)) seen.level = level;
      seen.texts.push(`${level}: ${text}`);
      byLine.set(line, seen);
    }
    const lines = grammar.split("\n");
    const expected = [...byLine].map(([line, seen]) => [lines[line - 1], seen.level.toLowerCase(), seen.texts.join("\n")]);
    assert(byLine.get("1")?.texts.length === 2, `two findings on line 1 of ${JSON.stringify(grammar)}`);
    const marked = await page.$$eval(".cm-line.finding-line", (ls) =>
      ls.map((l) => [l.textContent, l.className.match(/finding-line (\w+)/)[1], l.title]),
    );
    assertEqual(marked, expected, `the marked lines of ${JSON.stringify(grammar)}`);
  }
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
    `<sentence> a <b>\n<b> ${"x".repeat(300)}\n<b> c\n`, // cut at line 2: no culprits named
  ];
  for (const [i, grammar] of cases.entries()) {
    const bytes = Buffer.from(grammar);
    await openFile(page, fileFor(`failing-${i}.txt`, bytes));
    const native = runProgram("grammar", bytes);
    const shown = await views(page);
    assert(native.status === 1 && native.stderr !== "", `grammar fails on ${JSON.stringify(grammar)}`);
    assertEqual(listingOf(native.stdout), native.stdout.toString("utf8"), "grammar writes no sentence");
    assertEqual(shown.sentences, [], "no sentence before the failure");
    const said = shown.listingMessages + shown.sentenceMessages;
    assertEqual(said, native.stderr, `the messages for ${JSON.stringify(grammar)}`);
  }
  await closePage(opened);
});

test("a file's bytes survive Oeffnen, an edit, Speichern and a reload; stray bytes show as \\x..", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const files = {
    "latin1.txt": Buffer.from("<sentence> K\xe4se <food>\r\n<food> s\xfc\xdf <sentence>\r\n<food> Brot\r\n", "latin1"),
    "nul.txt": Buffer.from("<sentence> a\0b <x>\n<x> y\0\n<x> z"), // and no final line feed
    // A CESU-8 surrogate, an overlong slash, a lone continuation byte, a letter
    // beyond the BMP and a 4-byte letter cut at the end.
    "mixed.txt": Buffer.from("<sentence> \xed\xa0\x80 \xc0\xaf \x80 \xf0\x9f\x98\x80 \xf0\x9f\x98", "latin1"),
  };
  for (const [name, bytes] of Object.entries(files)) {
    await openFile(page, fileFor(name, bytes));
    assert((await savedBytes(opened)).equals(bytes), `Speichern writes the bytes of ${name}`);
  }
  const stray = await page.$$eval(".cm-content .raw-byte", (marks) => marks.map((m) => m.textContent));
  const expected = ["ed", "a0", "80", "c0", "af", "80", "f0", "9f", "98"].map((hex) => `\\x${hex}`);
  assertEqual(stray, expected, "stray bytes in the editor");
  await page.reload();
  await settled(page);
  assert((await savedBytes(opened)).equals(files["mixed.txt"]), "the bytes survive a reload");

  const latin1 = files["latin1.txt"];
  await openFile(page, fileFor("latin1.txt", latin1));
  const native = runProgram("grammar", latin1);
  let shown = await views(page);
  assertEqual(shown.listing, listingOf(native.stdout, shownAsLatin1), "the listing of the file's bytes");
  assertEqual(reportOf(shown), shownAsLatin1(runProgram("grammar-check", latin1).stdout), "findings");
  const sentence = /^(K\\xe4se s\\xfc\\xdf )*K\\xe4se Brot $/;
  assert(shown.sentences.every((s) => sentence.test(s)), JSON.stringify(shown.sentences));
  const marks = (selector) => page.$$eval(`${selector} .raw-byte`, (ms) => ms.map((m) => m.textContent));
  assertEqual(await marks("#listing"), ["\\xfc", "\\xdf", "\\xe4"], "marked in the listing");
  assertEqual((await marks("#sentences")).slice(0, 1), ["\\xe4"], "marked in the sentences");
  const notice = () => page.$eval("#encoding", (p) => (p.hidden ? "" : p.textContent));
  assert((await notice()).startsWith("latin1.txt ist kein UTF-8: 3 Bytes"), await notice());
  await typeAtEnd(page, "<food> Wurst\n");
  assert((await notice()).includes("UTF-8"), "the notice stays after an edit");
  const edited = Buffer.concat([latin1, Buffer.from("<food> Wurst\n")]);
  assert((await savedBytes(opened)).equals(edited), "Speichern writes the file's bytes with the edit");
  await page.reload();
  await settled(page);
  assert((await savedBytes(opened)).equals(edited), "the edited bytes survive a reload");
  assert((await notice()).includes("kein UTF-8"), "the notice after a reload");

  await openFile(page, fileFor("one.txt", Buffer.from("<sentence> K\xe4se\n", "latin1")));
  assertEqual(
    await notice(),
    "one.txt ist kein UTF-8: ein Byte, das keines ist, steht als \\x.. da, und Speichern schreibt es unveraendert.",
    "the notice for one byte",
  );
  await openFile(page, fileFor("utf8.txt", "<sentence> K\u00e4se\n"));
  assertEqual(await notice(), "", "no notice for a UTF-8 file");
  await closePage(opened);
});

test("the seed field: whole numbers 0 to 4294967295, and no sentences for anything else", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const state = () =>
    page.evaluate(() => ({
      sentences: document.querySelectorAll("#sentences li").length,
      error: !document.getElementById("seed-error").hidden,
    }));
  for (const seed of ["-5", "3.7", "", "4294967296", "1e3", "0x10", "12abc", "+7"]) {
    await setSeed(page, 1);
    await setSeed(page, seed);
    assertEqual(await state(), { sentences: 0, error: true }, `the seed ${JSON.stringify(seed)}`);
  }
  await typeAtEnd(page, "<sentence> more\n");
  assertEqual(await state(), { sentences: 0, error: true }, "an edit brings no sentences of another seed");
  for (const seed of ["0", "4294967295", " 42 "]) {
    await setSeed(page, seed);
    assertEqual(await state(), { sentences: 24, error: false }, `the seed ${JSON.stringify(seed)}`);
  }
  const forty2 = (await views(page)).sentences;
  await setSeed(page, "42");
  assertEqual((await views(page)).sentences, forty2, "the seed 42 with blanks around it is 42");
  await closePage(opened);
});

test("pictures: names as the findings write them, markup that never runs, a 360 px window", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const names = ["<sentence>", "<a&amp;b>", "<&#x3c;script&#x3e;>", "<img/src/onerror=alert(1)>"];
  const grammar = `${names.join(" ")} x<img/src/onerror=alert(2)>\n${names.slice(1).map((n) => `${n} y`).join("\n")}\n`;
  await openFile(page, fileFor("names.txt", grammar));
  await showTab(page, "bild");
  await page.waitForSelector("#picture svg");
  const labels = await page.$$eval("#picture svg g.node text", (ts) => ts.map((t) => t.textContent).sort());
  assertEqual(labels, [...names].sort(), "the labels");
  const shown = await views(page);
  assert(shown.sentences.every((s) => s.endsWith("x<img/src/onerror=alert(2)> ")), "the word as it stands");
  assertEqual(await page.$$eval("img", (is) => is.length), 0, "no markup of a word became an element");

  await page.setViewport({ width: 360, height: 740 });
  await openFile(page, fileFor("shipped.txt", shipped));
  for (const tab of ["saetze", "pruefung", "bild", "liste"]) {
    await showTab(page, tab);
    if (tab === "bild") await page.waitForSelector("#picture svg");
    const cut = await page.evaluate(() =>
      [...document.querySelectorAll("button, input:not([type=file]), [role=tab]")]
        .filter((e) => e.offsetParent !== null)
        .map((e) => [e.id || e.textContent, e.getBoundingClientRect()])
        .filter(([, box]) => box.left < 0 || box.right > window.innerWidth)
        .map(([name, box]) => `${name} ${box.left}..${box.right}`),
    );
    assertEqual(cut, [], `controls cut off at 360 px in ${tab}`);
    const scrolls = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth);
    assert(!scrolls, `the page scrolls sideways at 360 px in ${tab}`);
  }
  const listing = await page.$eval("#listing", (l) => ({
    lines: l.textContent.split("\n").length - 1,
    rows: Math.round(l.scrollHeight / parseFloat(getComputedStyle(l).lineHeight)),
    sideways: l.scrollWidth > l.clientWidth,
  }));
  const unwrapped = { lines: listing.lines, rows: listing.lines, sideways: true };
  assertEqual(listing, unwrapped, "the listing unwrapped in its box");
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

  // Too many edges for dot unasked, few enough for the quick layout.
  const chain = Array.from({ length: 400 }, (_, i) => `<k${i}> <k${i + 1}>`).join("\n");
  await openFile(page, fileFor("chain.txt", `<sentence> <k0>\n${chain}\n<k400> end\n`));
  await showTab(page, "bild");
  await page.waitForSelector("#picture svg");
  assertEqual(await page.$$eval("#picture svg g.node", (n) => n.length), 402, "nodes drawn");
  const offer = await page.$eval("#picture-offer-text", (p) => p.textContent);
  assert(offer.startsWith("Das Bild hat 402 Kategorien und 401 Kanten; es ist schnell gezeichnet"), offer);
  await closePage(opened);
});

test("a dense picture: on request, ended by Abbrechen or an edit, drawn around a category", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  // 100 categories using 20 others each: minutes for dot.
  const uses = (i) => Array.from({ length: 20 }, (_, j) => `<c${(i * 7 + j * 13) % 100}>`).join(" ");
  const dense = Array.from({ length: 100 }, (_, i) => `<c${i}> ${uses(i)}\n<c${i}> end`).join("\n");
  await openFile(page, fileFor("dense.txt", `<sentence> <c0>\n${dense}\n`));
  await showTab(page, "bild");
  await page.waitForSelector("#picture-offer:not([hidden])");
  const offer = await page.$eval("#picture-offer-text", (p) => p.textContent);
  assert(/^Das Bild hat 101 Kategorien und \d+ Kanten\. So grosse/.test(offer), offer);
  assertEqual(await page.$("#picture svg"), null, "no picture before it is asked for");
  const status = () => page.$eval("#picture-status", (p) => p.textContent);
  for (const stop of ["Abbrechen", "an edit"]) {
    await page.click("#picture-draw");
    await page.waitForSelector("#picture-cancel:not([hidden])");
    assertEqual(await status(), "Das Bild wird gezeichnet (dot) ...", `drawing before ${stop}`);
    const ended = opened.workersEnded();
    if (stop === "Abbrechen") await page.click("#picture-cancel");
    else await pasteAtEnd(page, "<c0> more\n"); // which leaves the picture as it was
    await page.waitForFunction(() => document.getElementById("picture-cancel").hidden);
    await page.waitForFunction(() => !document.getElementById("picture-offer").hidden);
    await until(() => opened.workersEnded() > ended, `the drawing's worker ends after ${stop}`);
    assertEqual(await status(), "Das Zeichnen wurde abgebrochen.", `status after ${stop}`);
    assertEqual(await page.$("#picture svg"), null, `no picture after ${stop}`);
  }

  // The part around <c5> is small, and so drawn at once: it and its neighbours.
  const near = new Set([5]);
  for (let i = 0; i < 100; ++i) {
    for (let j = 0; j < 20; ++j) {
      const used = (i * 7 + j * 13) % 100;
      if (i === 5) near.add(used);
      if (used === 5) near.add(i);
    }
  }
  await page.type("#picture-around", "<c5>");
  await page.click("#picture-near");
  await page.waitForSelector("#picture svg");
  const drawn = await page.$$eval("#picture svg g.node text", (ts) => ts.map((t) => t.textContent).sort());
  assertEqual(drawn, [...near].map((i) => `<c${i}>`).sort(), "the neighbours of <c5>");
  await page.click("#picture-whole");
  await page.waitForSelector("#picture-offer:not([hidden])");
  assertEqual(await page.$("#picture svg"), null, "the whole picture is again only offered");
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

// A sentence's derivation as the page shows it: "<np> -> the <n>  (Zeile 2)" a node, indented by depth.
async function treeOf(page, id) {
  return page.$$eval(`#${id} .node`, (nodes) =>
    nodes.map((b) => {
      const depth = Math.round(parseFloat(b.parentElement.style.paddingLeft || "0") / 1.25);
      return `${"  ".repeat(depth)}${b.firstChild.textContent}  (Zeile ${b.dataset.line})`;
    }),
  );
}

// The words a derivation's nodes write, each category in order taking the next node.
function wordsOfTree(tree) {
  let next = 0;
  const expand = () => {
    const [, right = ""] = tree[next++].trim().replace(/ {2}\(Zeile \d+\)$/, "").split(" ->");
    return right
      .split(" ")
      .filter(Boolean)
      .flatMap((w) => (w.length >= 2 && w.startsWith("<") && w.endsWith(">") ? expand() : [w]));
  };
  return expand();
}

const examplesGrammar = "<sentence> <np> runs\n<np> the <n>\n<np> <np> and <np>\n<n> cat\n<n> dog\n<n>\n";

test("Beispiele: each typed sentence marked as grammar-check --satz answers it, live, with its derivation", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  await openFile(page, fileFor("examples-grammar.txt", examplesGrammar));
  await showTab(page, "beispiele");
  // The last is too long to check, though its first 1000 words begin a sentence.
  const tooLong = `${"the cat and ".repeat(334)}the cat runs`;
  const typed = ["the cat runs", "the cow runs", "the cat and the runs", "the", "<np> runs", tooLong];
  // The long one arrives as if pasted: typed key by key it would take minutes.
  const enter = async (sentence) => {
    if (sentence === tooLong) await page.keyboard.sendCharacter(sentence);
    else await page.keyboard.type(sentence);
    await page.keyboard.press("Enter");
  };
  await page.focus("#example");
  for (const sentence of typed) {
    await afterChange(page, () => enter(sentence));
    assertEqual(await page.evaluate(() => document.activeElement.id), "example", "the field keeps the focus");
  }
  const marks = () =>
    page.$$eval("#examples .example", (items) =>
      items.map((b) => {
        const verdict = b.querySelector(".verdict");
        return [verdict.className, verdict.textContent, b.querySelector(".why")?.textContent ?? ""];
      }),
    );
  // The checker's block for each as the page shows it: its verdict and chance, or its reasons;
  // marked as a yes, a no, or neither, as its status says.
  const marked = { 0: "verdict yes", 1: "verdict no", 2: "verdict unchecked" };
  const expected = (grammar) =>
    typed.map((sentence) => {
      const run = runProgram("grammar-check", grammar, ["--satz", sentence]);
      const lines = run.stdout.toString("utf8").split("\n");
      const verdict = lines[0].slice(lines[0].indexOf('": ') + 3);
      const chance = lines.find((l) => l.startsWith("  Chance: "));
      if (chance !== undefined) return [marked[run.status], `${verdict}, ${chance.slice(10)}`, ""];
      const why = lines.slice(1, -2).map((l) => l.slice(2));
      return [marked[run.status], verdict, why.join("\n")];
    });
  assertEqual(await marks(), expected(Buffer.from(examplesGrammar)), "the marks");

  await page.click("#examples li:nth-child(3) .example");
  const native = runProgram("grammar-check", Buffer.from(examplesGrammar), ["--satz", typed[2]]).stdout.toString();
  const nativeTree = native.split("\n").filter((l) => l.includes("(Zeile ")).map((l) => l.slice(4));
  assertEqual(await treeOf(page, "example-tree"), nativeTree, "the likeliest derivation");
  await page.click("#example-tree li:nth-child(2) .node");
  assertEqual(await page.$eval("#cursor", (c) => c.textContent), "Zeile 3, Spalte 1", "a node moves the editor");

  await typeAtEnd(page, "<n> cow\n");
  await settled(page);
  assertEqual(await marks(), expected(Buffer.from(`${examplesGrammar}<n> cow\n`)), "the marks after an edit");

  await page.reload();
  await settled(page);
  assertEqual((await marks()).length, typed.length, "the examples survive a reload");
  await showTab(page, "beispiele");
  const saved = await savedBytes(opened, "#examples-save", "beispiele.txt");
  assertEqual(saved.toString("latin1"), typed.map((t) => `${t}\n`).join(""), "saved a sentence a line");
  const input = await page.$("#examples-file");
  await afterChange(page, () => input.uploadFile(fileFor("beispiele.txt", "the dog runs\n\nthe\n")));
  assertEqual(
    (await marks()).map(([, verdict]) => verdict.replace(/, .*/u, "")),
    ["kann entstehen", "kann nicht entstehen", "kann nicht entstehen"],
    "the opened file's lines, the empty one too",
  );
  await closePage(opened);
});

test("Saetze: a click on a sentence shows the derivation it was made by", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  await openFile(page, fileFor("derived.txt", examplesGrammar));
  await setSeed(page, 7);
  const sentences = (await views(page)).sentences;
  for (const i of [1, 2, 3, 24]) {
    await page.click(`#sentences li:nth-child(${i}) .sentence`);
    const tree = await treeOf(page, "sentence-tree");
    assertEqual(wordsOfTree(tree).map((w) => `${w} `).join(""), sentences[i - 1], `sentence ${i} from its tree`);
    assert(tree[0].startsWith("<sentence> -> <np> runs  (Zeile 1)"), tree[0]);
  }
  await closePage(opened);
});

test("Laengen: the distribution as bars, never ending as a bar of its own, the sentences marked", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  // Half the sentences have 1 word, a quarter 2, ...; <loop> never ends.
  await openFile(page, fileFor("lengths.txt", "<sentence> a\n<sentence> a <sentence>\n"));
  await showTab(page, "laengen");
  const bars = await page.$$eval("#lengths .bar", (gs) => gs.map((g) => g.querySelector("title").textContent));
  const native = runProgram("grammar-check", Buffer.from("<sentence> a\n<sentence> a <sentence>\n"), ["--laengen"]);
  assertEqual(bars, native.stdout.toString("utf8").trimEnd().split("\n"), "a bar per line of --laengen");
  const made = await page.$$eval("#lengths .made", (ms) => ms.map((m) => m.querySelector("title").textContent));
  assert(made.length >= 1, "the sentences' lengths are marked");
  let counted = 0;
  for (const title of made) {
    const [, count] = title.match(/^(\d+) der 24 Saetze (?:hat|haben) \d+ (?:Wort|Woerter)$/) ?? [];
    assert(count !== undefined, `a mark's title: ${JSON.stringify(title)}`);
    counted += Number(count);
  }
  assertEqual(counted, 24, "the marks count every sentence once");
  for (const width of [1400, 360]) {
    await page.setViewport({ width, height: 800 });
    await page.waitForFunction(
      () => Math.abs(document.querySelector("#lengths svg").getBoundingClientRect().width -
        document.getElementById("lengths").clientWidth) < 2,
    );
    const wide = await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth);
    assert(wide, `the page does not scroll sideways at ${width} px`);
  }
  await closePage(opened);
});

test("Liste and Saetze mark C1 controls, a byte order mark and zero-width characters", async (browser) => {
  const opened = await openPage(browser);
  const { page } = opened;
  const bytes = Buffer.from("\ufeff<x> y\n<sentence> <x\u009b2J\u009bH> a\u200bb\n<x\u009b2J\u009bH> c\u00adz\n");
  await openFile(page, fileFor("invisible.txt", bytes));
  const native = runProgram("grammar", bytes);
  const shown = await views(page);
  assertEqual(shown.listing, markedInPage(listingOf(native.stdout)), "the listing");
  assert(shown.listing.includes("<x\\u009b2J\\u009bH>"), shown.listing);
  assertEqual(shown.sentences[0], "c\\u00adz a\\u200bb ", "a sentence");
  const marks = await page.$$eval("#listing .invisible, #sentences .invisible", (ms) => ms.length);
  assertEqual(marks, 7 + 2 * 24, "each one marked");
  assert((await savedBytes(opened)).equals(bytes), "the bytes saved stay the bytes");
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
