// SPDX-License-Identifier: MIT
// Workers that do one job at a time, started from Blob URLs: from disk a page may start no other kind.

// A job that arrives while one runs ends that worker and starts a fresh one, so
// no grammar can keep the page waiting. `onMessage` hears only the newest job.
export function newRunner(code, onMessage) {
  return {
    url: URL.createObjectURL(new Blob([code], { type: "text/javascript" })),
    onMessage,
    job: 0,
    busy: false,
    worker: null,
  };
}

export function startWorker(runner) {
  runner.worker = new Worker(runner.url);
  runner.worker.onmessage = (event) => {
    if (event.data.job === runner.job) runner.onMessage(event.data);
  };
  runner.worker.onerror = (event) => {
    event.preventDefault();
    runner.onMessage({ job: runner.job, view: "failed", error: event.message });
  };
}

// Sends `message` as a new job and returns its number.
export function runJob(runner, message) {
  if (runner.busy || runner.worker === null) {
    if (runner.worker !== null) runner.worker.terminate();
    startWorker(runner);
  }
  runner.busy = true;
  runner.job += 1;
  runner.worker.postMessage({ ...message, job: runner.job });
  return runner.job;
}

export function jobFinished(runner) {
  runner.busy = false;
}

// Ends the job at once, with its worker.
export function stopWorker(runner) {
  if (runner.worker !== null) runner.worker.terminate();
  runner.worker = null;
  runner.busy = false;
}
