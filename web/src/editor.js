// SPDX-License-Identifier: MIT
// The editor: the grammar's text with its lines that have findings marked, the cursor and the note on stray bytes.
import { EditorState, RangeSet, RangeSetBuilder, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  GutterMarker,
  drawSelection,
  gutter,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { mark, markedCharacter, rawByteCount } from "./bytes.js";
import { $ } from "./dom.js";
import { state } from "./state.js";

const setFindings = StateEffect.define();

class LevelMarker extends GutterMarker {
  constructor(level, title) {
    super();
    this.level = level;
    this.title = title;
  }
  eq(other) {
    return other.level === this.level && other.title === this.title;
  }
  toDOM() {
    const mark = document.createElement("span");
    mark.className = `level-mark ${this.level.toLowerCase()}`;
    mark.title = this.title;
    return mark;
  }
}

// Per line with findings, its gravest level (the lowest rank) and all its texts.
function markings(doc, findings) {
  const byLine = new Map();
  for (const f of findings) {
    const line = Math.min(Math.max(f.line, 1), doc.lines);
    const seen = byLine.get(line);
    if (!seen) byLine.set(line, { level: f.level, rank: f.rank, texts: [`${f.level}: ${f.text}`] });
    else {
      seen.texts.push(`${f.level}: ${f.text}`);
      if (f.rank < seen.rank) Object.assign(seen, { level: f.level, rank: f.rank });
    }
  }
  const lines = new RangeSetBuilder();
  const marks = new RangeSetBuilder();
  for (const number of [...byLine.keys()].sort((a, b) => a - b)) {
    const { level, texts } = byLine.get(number);
    const from = doc.line(number).from;
    const title = texts.join("\n");
    lines.add(from, from, Decoration.line({ class: `finding-line ${level.toLowerCase()}`, attributes: { title } }));
    marks.add(from, from, new LevelMarker(level, title));
  }
  return { lines: lines.finish(), marks: marks.finish() };
}

const findingsField = StateField.define({
  create: () => ({ lines: Decoration.none, marks: RangeSet.empty }),
  update(value, tr) {
    for (const effect of tr.effects) if (effect.is(setFindings)) return markings(tr.state.doc, effect.value);
    if (!tr.docChanged) return value;
    return { lines: value.lines.map(tr.changes), marks: value.marks.map(tr.changes) };
  },
  provide: (field) => EditorView.decorations.from(field, (value) => value.lines),
});

// Said for as long as the text holds bytes that are not UTF-8, not only once.
export function showEncoding(text) {
  const stray = rawByteCount(text);
  $("encoding").hidden = stray === 0;
  $("encoding").textContent =
    stray === 0
      ? ""
      : `${state.textName} ist kein UTF-8: ` +
        (stray === 1
          ? "ein Byte, das keines ist, steht als \\x.. da, und Speichern schreibt es unveraendert."
          : `${stray} Bytes, die keines sind, stehen als \\x.. da, und Speichern schreibt sie unveraendert.`);
}

function showCursor(editorState) {
  const head = editorState.selection.main.head;
  const line = editorState.doc.lineAt(head);
  $("cursor").textContent = `Zeile ${line.number}, Spalte ${head - line.from + 1}`;
}

// The editor in #editor, holding `doc`; `edited` hears each new text.
export function newEditor(doc, edited) {
  const view = new EditorView({
    parent: $("editor"),
    state: EditorState.create({
      doc,
      extensions: [
        // The file reader ends lines at line feeds alone; a carriage return is a
        // byte of its line, and so it stays one here.
        EditorState.lineSeparator.of("\n"),
        lineNumbers(),
        gutter({ class: "findings-gutter", markers: (v) => v.state.field(findingsField).marks }),
        highlightActiveLineGutter(),
        highlightSpecialChars({
          addSpecialChars: markedCharacter,
          render: (code) => (code >= 0x80 ? mark(code) : null),
        }),
        history(),
        drawSelection(),
        highlightActiveLine(),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        findingsField,
        EditorView.contentAttributes.of({ "aria-label": "Grammatik", spellcheck: "false" }),
        EditorView.updateListener.of((update) => {
          if (update.docChanged) edited(update.state.doc.toString());
          if (update.docChanged || update.selectionSet) showCursor(update.state);
        }),
      ],
    }),
  });
  showCursor(view.state);
  showEncoding(view.state.doc.toString());
  return view;
}

export const textIn = (view) => view.state.doc.toString();

export function setText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, selection: { anchor: 0 } });
}

export function goToLine(view, number) {
  const line = view.state.doc.line(Math.min(Math.max(number, 1), view.state.doc.lines));
  view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
  view.focus();
}

// Marks each finding's line; `findings` carry their text as a string.
export function markFindings(view, findings) {
  view.dispatch({ effects: setFindings.of(findings) });
}
