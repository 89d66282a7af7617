// SPDX-License-Identifier: MIT
// The picture worker: Graphviz, compiled to WebAssembly, lays out the checker's DOT as SVG.
import { instance } from "@viz-js/viz";

const viz = instance();

self.onmessage = async (event) => {
  const { job, dot, engine } = event.data;
  const graphviz = await viz;
  try {
    self.postMessage({ job, svg: graphviz.renderString(dot, { format: "svg", engine }) });
  } catch (error) {
    self.postMessage({ job, error: String(error && error.message ? error.message : error) });
  }
};
