// What ends a line, as the Markdown reader and every plain drawing end it: "\r\n", a lone "\r" or
// "\n". Every reader, cutter, scan and drawing of a text's lines asks here, by the code unit
// (`is_line_end`), by the walk over a text's lines (`lines_of`), or in a pattern made from
// `LINE_END_SOURCE`.
export const LINE_FEED = 0x0a;
export const CARRIAGE_RETURN = 0x0d;

/** Whether the code unit `code` ends a line: a "\r" followed by "\n" ends it with that "\n". */
export const is_line_end = (code: number) => code === LINE_FEED || code === CARRIAGE_RETURN;

/** A line end, as a regular expression's source: "\r\n" first, so that it is never read as two. */
export const LINE_END_SOURCE = "\\r\\n|\\r|\\n";
/** A character inside a line, as a regular expression's source. */
export const IN_LINE_SOURCE = "[^\\r\\n]";
/** Every line end of a text. */
export const LINE_END = /* @__PURE__ */ new RegExp(LINE_END_SOURCE, "g");

/** A line of a text: its characters `[start, end)`, and where the next line begins (`next`, after
 *  its line end; `end` for the text's last line where no line end follows it). */
export type Line = { start: number; end: number; next: number };

// The next line end, searched for by `line_at` alone, so that no other search moves its place.
const NEXT_END = /* @__PURE__ */ new RegExp(LINE_END_SOURCE, "g");

/** The line of `text[.., to)` that begins at `start` (before `to`). A "\r" at `to - 1` ends it with
 *  the "\n" after it. */
export function line_at(text: string, start: number, to = text.length): Line {
  NEXT_END.lastIndex = start;
  const found = NEXT_END.exec(text);
  if (!found || found.index >= to) return { start, end: to, next: to };
  return { start, end: found.index, next: found.index + found[0].length };
}

/** The lines of `text[from, to)`, in order: a span that ends with a line end has no empty line after
 *  it, and an empty span has none. A "\r" at `to - 1` ends its line with the "\n" after it. */
export function* lines_of(text: string, from = 0, to = text.length): Generator<Line> {
  for (let start = from; start < to;) {
    const line = line_at(text, start, to);
    yield line;
    start = line.next;
  }
}

/** Where each line of `text[from, to)` begins: `from`, then after each of its line ends. */
export function line_starts(text: string, from = 0, to = text.length): number[] {
  const starts = [from];
  for (const line of lines_of(text, from, to)) if (line.next > line.end) starts.push(line.next);
  return starts;
}

/** Whether a line begins at `at`: the text's start, or after a line end, not between "\r" and "\n". */
export const is_line_start = (text: string, at: number) =>
  at === 0 || (is_line_end(text.charCodeAt(at - 1)) && !(text[at - 1] === "\r" && text[at] === "\n"));
