// SPDX-License-Identifier: MIT
// The analysis worker: the library's module answers for each text the page sends,
// one view after the other, so the quick ones show while a slow sentence runs;
// the answers to the examples come early, for they mark what the user typed.
import createPlayground from "playground-module";

const ready = createPlayground();
let current = null; // the last text read, kept for a new seed on the same text

self.onmessage = async (event) => {
  const { job, textId, bytes, seed, examples, want, limits } = event.data;
  const module = await ready;
  try {
    if (current === null || current.textId !== textId) {
      if (current !== null) current.playground.delete();
      current = null;
      current = { textId, playground: new module.Playground(bytes) };
    }
    const playground = current.playground;
    if (want.includes("listing")) {
      self.postMessage({ job, view: "listing", result: playground.listing(limits.listingBytes) });
    }
    if (want.includes("answers")) {
      self.postMessage({ job, view: "answers", result: playground.answers(examples) });
    }
    if (want.includes("check")) {
      self.postMessage({ job, view: "check", result: playground.check(limits.findings) });
    }
    if (want.includes("sentences")) {
      self.postMessage({ job, view: "sentences", result: playground.sentences(seed, limits.words) });
    }
    if (want.includes("lengths")) {
      self.postMessage({ job, view: "lengths", result: playground.lengths() });
    }
    self.postMessage({ job, view: "done" });
  } catch (error) {
    // The module is not to be trusted after it aborted; the page starts a new worker.
    self.postMessage({ job, view: "failed", error: String(error && error.message ? error.message : error) });
  }
};
