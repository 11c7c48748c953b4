// The one way a reading becomes drawn blocks, whether the text was read whole or a piece at a time:
// a span of the text is read as Markdown (`read_span`), its blocks placed at the offsets of the
// lines they begin on, then drawn into units (`draw_span`). A block beyond what can be drawn at once
// (beyond the reader's limits, a run too large to read in one step where no place cuts it,
// `block_size.ts`, or a block of too many elements) is drawn as the plain text it is, its lines kept;
// a long list, table or code block is drawn a run of rows at a time.
import type { Element } from "hast";
import type { List, Nodes, Root as MarkdownRoot, RootContent } from "mdast";
import { first_where } from "../first_where";
import { MOST_BLOCK_ELEMENTS } from "../limits";
import { held_for_size, too_large_to_read } from "./block_size";
import { confine_direction_marks } from "./direction_marks";
import { definitions_of, NoteNumbers, type DrawContext } from "./draw_context";
import { notes_section } from "./draw_notes";
import { node_drawer } from "./draw_nodes";
import { sampled_columns } from "./draw_tables";
import { LINE_END, LINE_END_SOURCE, line_starts } from "../plain_text/line_ends";
import type { DrawnBlock } from "./document_model";
import { count_elements } from "./drawn_html";
import { html_as_text, read_blocks, safe_addresses } from "./gfm_reader";
import { markdown_block_bounds, type Continuation } from "./piece_cutter";
import { added_closers, place_nodes, type PlaceOf } from "./node_places";
import { node_blocks, type Layout, type Seams } from "./tree_to_html";
import { deep_marks, flatten, holds_flat, read_as_markdown, unflatten, within_markdown_limits } from "./within_limits";

/** A span `[from, to)` of `text` to read: after `defined` (definitions from elsewhere in the text
 *  that it uses, which draw nothing) and the head of the block it `continues`; `continued` where its
 *  last block goes on in the next span. */
export type Span = {
  text: string;
  from: number;
  to: number;
  defined?: string;
  continues?: Continuation;
  continued?: boolean;
};

/** A span read: its top-level blocks, where each ends, the runs drawn as plain text, and where its
 *  nodes are in the text. */
export type SpanTree = {
  span: Span;
  tree: MarkdownRoot;
  ends: number[];
  plain: Array<[number, number]>;
  offset(node: Nodes): number;
  line_offset(line: number): number;
  place: PlaceOf;
};

const LINE_END_AT_END = /* @__PURE__ */ new RegExp(`(?:${LINE_END_SOURCE})$`);
const BLANK_LINES = /* @__PURE__ */ new RegExp(`^(?:[ \\t]*(?:${LINE_END_SOURCE}))*`);
// What a block drawn as plain text is read as: one line of a heading that begins no block before it,
// whatever precedes, and in which the reader finds nothing to do.
const HELD = "# \uFFFC";

/** The text to read: each block beyond the Markdown limits (`limits.ts`), and each run of a block too
 *  large to read in one step (`held_for_size`), held by one line (`HELD`); the spans held, which are
 *  drawn as the plain text they are, never read; where the held lines are, by their line in the
 *  text read, each with the lines held before it and by it, less one each; and the characters of the
 *  marks read flat in what is read, in order (`deep_marks`). */
type Held = {
  source: string;
  plain: Array<[number, number]>;
  folds: Array<{ line: number; folded: number }>;
  flat: string;
};

// `flat`: whether marks may be read flat, which the text and what is read with it do not prevent.
function with_plain_blocks_held(text: string, may_flatten: boolean): Held {
  if (!too_large_to_read(text.length) && within_markdown_limits(text)) {
    return { source: text, plain: [], folds: [], flat: "" };
  }
  const bounds = markdown_block_bounds(text);
  const marks = may_flatten ? deep_marks(text) : [];
  const read = marks.length > 0 ? flatten(text, marks) : text;
  let flat = "";
  let mark = 0;
  const kept: string[] = [];
  const plain: Array<[number, number]> = [];
  const folds: Held["folds"] = [];
  let lines = 0;
  let folded = 0;
  const keep = (from: number, to: number) => {
    const run = read.slice(from, to);
    kept.push(run);
    lines += lines_in(run);
    for (; mark < marks.length && marks[mark] < to; mark += 1) if (marks[mark] >= from) flat += text[marks[mark]];
  };
  const hold = (from: number, to: number) => {
    const run = text.slice(from, to);
    const ended = LINE_END_AT_END.test(run);
    plain.push([from, to]);
    // The blank lines before the run's first line stay, so that the held line stands where it does.
    const blanks = BLANK_LINES.exec(run)![0];
    const blank_lines = lines_in(blanks);
    kept.push(blanks + (ended ? HELD + "\n" : HELD));
    folded += lines_in(run) - blank_lines - (ended ? 1 : 0);
    folds.push({ line: lines + blank_lines + 1, folded });
    lines += blank_lines + (ended ? 1 : 0);
  };
  for (let index = 0; index + 1 < bounds.length; index += 1) {
    const from = bounds[index];
    const block = text.slice(from, bounds[index + 1]);
    if (!read_as_markdown(block) || (!may_flatten && !within_markdown_limits(block))) {
      hold(from, bounds[index + 1]);
      continue;
    }
    let at = from;
    for (const [start, end] of held_for_size(block)) {
      keep(at, from + start);
      hold(from + start, from + end);
      at = from + end;
    }
    keep(at, bounds[index + 1]);
  }
  return { source: kept.join(""), plain, folds, flat };
}

const lines_in = (text: string) => text.match(LINE_END)?.length ?? 0;

/** The span read as Markdown. Direction controls are closed at line ends, which changes characters
 *  but never a line, and each block beyond the limits held by one line: a node's place in the text is
 *  its line's start, counted past the lines held. */
export function read_span(span: Span): SpanTree {
  const { text, from, to, defined = "", continues } = span;
  const head = continues?.head ?? "";
  const read = head + text.slice(from, to);
  const { source, plain, folds, flat } = with_plain_blocks_held(read, !holds_flat(defined + read));
  const confined = confine_direction_marks(source);
  const tree: MarkdownRoot = { type: "root", children: read_blocks(defined + confined) };
  html_as_text(tree);
  unflatten(tree, flat);
  const starts = line_starts(text, from, to);
  const defined_lines = lines_in(defined);
  const head_lines = lines_in(head);
  // The lines held before a line of the text read, less one each.
  const folded = (line: number) =>
    folds[first_where(0, folds.length, (index) => folds[index].line >= line) - 1]?.folded ?? 0;
  const line_offset = (line: number) => {
    const own = line + folded(line - defined_lines) - defined_lines - head_lines;
    if (own <= 0) return line > defined_lines ? continues!.at : -1;
    return starts[own - 1] ?? to;
  };
  const offset = (node: Nodes) => line_offset(node.position?.start.line ?? 1);
  // A point's column counts the direction closers added before it on its line.
  const added = confined === source ? null : added_closers(source, confined);
  const place = (line: number, column: number) => {
    const [at, count] = added?.get(line - defined_lines) ?? [column, 0];
    return line_offset(line) + column - 1 - Math.min(count, Math.max(0, column - at));
  };
  // The definitions read before the span are not its own.
  if (defined_lines > 0) tree.children = tree.children.filter((node) => offset(node) >= 0);
  const tops = tree.children;
  const ends = tops.map((_, index) => (index + 1 < tops.length ? offset(tops[index + 1]) : to));
  const shift = from - head.length;
  return {
    span,
    tree,
    ends,
    plain: plain.map(([start, end]) => [Math.max(from, start + shift), end + shift]),
    offset,
    line_offset,
    place,
  };
}

/** Where a top-level block of a span begins in the text: a block the span continues, before it. */
export function block_at(read: SpanTree, top: RootContent): number {
  const { span, tree } = read;
  return span.continues && top === tree.children[0] ? span.continues.at : read.offset(top);
}

/** What a list drawn in runs over many spans is as a whole: loose if any of it is, a task list if any
 *  item is a task. */
export type ListShape = { loose: boolean; tasks: boolean };

/** The shape of a span's own part of a list. */
export function list_shape(list: List, continues?: Continuation): ListShape {
  return {
    loose: Boolean(list.spread || list.children.some((item) => item.spread) || continues?.list?.after_blank),
    tasks: list.children.some((item) => typeof item.checked === "boolean"),
  };
}

/** What is known of the lists that run over many spans, by where each begins: its shape. (A table's
 *  columns need no more than the span's text: `sampled_columns`.) */
export type WholeBlocks = {
  lists: (at: number) => ListShape | undefined;
};

/** How the notes of a span are drawn: listed after it, the notes its references name (`"own"`: a
 *  text read whole knows its own definitions); or by the index of the whole text, or its outline until
 *  the index is built (`"index"`), which lists them once for the whole text, and draws where they stand
 *  those it takes as defined nowhere. */
export type SpanNotes = { kind: "own" } | { kind: "index"; context: DrawContext };

/** Whether `at` lies in one of the runs of the span read that are drawn as plain text. */
export function in_plain_run({ plain }: SpanTree, at: number): boolean {
  const found = plain[first_where(0, plain.length, (index) => plain[index][0] > at) - 1];
  return found !== undefined && found[0] <= at && at < found[1];
}

/** The span's drawing in the units `unit_at` gives, and the list of its notes where it lists them. */
export function draw_span(
  read: SpanTree,
  unit_at: (at: number) => number,
  notes: SpanNotes,
  whole?: WholeBlocks,
): { blocks: DrawnBlock[]; section: Element | undefined } {
  const { span, tree, ends, offset } = read;
  place_nodes(tree, span.text, read.place);
  const own = notes.kind === "own" ? definitions_of(tree) : null;
  const context: DrawContext =
    notes.kind === "index" ? notes.context : { definition: (id) => own!.links.get(id), notes: new NoteNumbers() };
  const draw = node_drawer(context);
  const layout: Layout = { offset, line_offset: read.line_offset, unit_at };
  const tops = tree.children;
  const seams: Seams = {
    continues: span.continues ? tops[0] : undefined,
    continued: span.continued ? tops.at(-1) : undefined,
    columns: (at) => sampled_columns(span.text, at),
  };
  const in_place = undefined_notes(tree, context);
  const drawn: DrawnBlock[] = [];
  // Plain text that runs on from the plain text before it is one run: its lines stay lines.
  const as_plain = (from: number, to: number) => {
    const last = drawn[drawn.length - 1];
    if (last && "to" in last && last.to === from) last.to = to;
    else drawn.push({ from, to });
  };
  tops.forEach((top, index) => {
    const from = Math.max(span.from, offset(top));
    const to = ends[index];
    if (in_plain_run(read, from) || in_place.has(top)) return as_plain(from, to);
    const seam = top === seams.continues || top === seams.continued;
    const shape = seam && top.type === "list" ? as_whole_list(read, top, whole) : undefined;
    const blocks = node_blocks(top, draw, layout, seams);
    // A run of a task list is one whatever items it holds.
    if (shape?.tasks) for (const { html } of blocks) (html as Element).properties.className = ["contains-task-list"];
    // Its size was judged before it was read (`held_for_size`); its elements only once drawn.
    const too_many = blocks.length === 1 && !seam && count_elements(blocks[0].html) > MOST_BLOCK_ELEMENTS;
    if (too_many) return as_plain(from, to);
    for (const { unit, html } of blocks) {
      safe_addresses(html);
      drawn.push({ unit, html });
    }
  });
  const section = own ? notes_section(context.notes, (id) => draw.all(own.notes.get(id)!)) : undefined;
  if (section) safe_addresses(section);
  return { blocks: drawn, section };
}

// A span's part of a list that runs over many spans, made to draw as its part of the whole list: its
// items numbered on from the span before, loose if the whole list is. Its shape as the whole list's,
// where that is known.
function as_whole_list(read: SpanTree, list: List, whole: WholeBlocks | undefined): ListShape {
  const continues = list === read.tree.children[0] ? read.span.continues : undefined;
  if (list.ordered && continues?.list) list.start = continues.list.start;
  const shape = whole?.lists(block_at(read, list)) ?? list_shape(list, continues);
  if (shape.loose) list.spread = true;
  return shape;
}

// The notes of a tree that the index of the whole text takes as defined nowhere.
function undefined_notes(tree: MarkdownRoot, { note_defined }: DrawContext): Set<RootContent> {
  if (!note_defined) return new Set();
  return new Set(
    tree.children.filter((top) => top.type === "footnoteDefinition" && !note_defined(top.identifier.toUpperCase())),
  );
}
