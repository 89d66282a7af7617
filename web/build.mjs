// SPDX-License-Identifier: MIT
// Bundles the playground page: index.html, playground.js (with both workers and the
// WebAssembly inside it as text) and playground.css, so the page opens from disk.
//
//   node build.mjs --module playground_module.js --grammar grammatik.txt --out DIR
import { readFile, writeFile, mkdir, copyFile } from "node:fs/promises";
import path from "node:path";
import { parseArgs } from "node:util";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

const here = path.dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: { module: { type: "string" }, grammar: { type: "string" }, out: { type: "string" } },
});
for (const name of ["module", "grammar", "out"]) {
  if (!values[name]) {
    console.error(`build.mjs: --${name} fehlt`);
    process.exit(2);
  }
}

const common = {
  bundle: true,
  minify: true,
  format: "iife",
  platform: "browser",
  target: "es2020",
  logLevel: "warning",
  write: false,
  legalComments: "none",
};

// A worker's whole code as one script, to be started from a Blob URL.
async function workerCode(entry) {
  const result = await esbuild.build({
    ...common,
    entryPoints: [path.join(here, "src", entry)],
    alias: { "playground-module": path.resolve(values.module) },
    // Graphviz's module asks where it was loaded from only to fetch a .wasm file
    // it does not need: its WebAssembly is inside it.
    define: { "import.meta.url": "undefined" },
  });
  return result.outputFiles[0].text;
}

// The page's script imports the workers and the shipped grammar as strings.
const inlined = {
  "inline:analysis-worker": () => workerCode("analysis_worker.js"),
  "inline:picture-worker": () => workerCode("picture_worker.js"),
  "inline:shipped-grammar": () => readFile(values.grammar, "utf8"),
};
const inline = {
  name: "inline",
  setup(build) {
    build.onResolve({ filter: /^inline:/ }, (args) => ({ path: args.path, namespace: "inline" }));
    build.onLoad({ filter: /.*/, namespace: "inline" }, async (args) => ({
      contents: await inlined[args.path](),
      loader: "text",
    }));
  },
};

await mkdir(values.out, { recursive: true });
const page = await esbuild.build({
  ...common,
  entryPoints: [path.join(here, "src", "main.js")],
  plugins: [inline],
});
await writeFile(path.join(values.out, "playground.js"), page.outputFiles[0].text);
await copyFile(path.join(here, "src", "style.css"), path.join(values.out, "playground.css"));
await writeFile(path.join(values.out, "index.html"), await readFile(path.join(here, "src", "index.html")));
