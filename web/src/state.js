// SPDX-License-Identifier: MIT
// The page's state in one place: what the views were asked for, what they show, and the picture's drawing.

export const state = {
  // How the note on stray bytes names the text: the file's name once one was opened.
  textName: "Der Text",

  // The analysis. A seed of null is a field that holds no seed: then no sentences are made.
  analysis: {
    worker: null, // the runner its jobs go to
    analysed: { text: null, seed: null, examples: null }, // what the views show, when no job is changing them
    asked: { text: null, seed: 0, examples: [] },
    textId: 0, // tells the worker when to read the text anew
    running: null, // what the job in the worker was asked
    askedAt: 0,
    firstShown: false,
    busyTimer: 0, // until "wird berechnet" shows
  },

  // The typed sentences, their newest answers, and the one whose derivation shows.
  examples: {
    list: [],
    answers: [],
    selected: null,
    set: null, // replaces the list
    goToLine: null,
  },

  // The newest length distribution and the sentences' lengths, kept to draw them anew at another width.
  lengths: { result: null, words: [] },

  picture: {
    worker: null, // the runner Graphviz lays out in
    whole: null, // the checker's newest picture, with where its lines end
    around: null, // the name of the category whose neighbours alone are drawn
    aroundMissing: false,
    dot: null, // the picture to draw: the whole one or a part of it
    cost: null,
    labels: [], // each node's name, as the findings write it
    engine: null, // the layout the user asked for, for this picture
    drawing: null, // { dot, engine } being laid out in the worker
    shown: null, // { dot, engine } on the page
    stopped: null, // a picture whose drawing was cancelled
    error: null,
  },
};
