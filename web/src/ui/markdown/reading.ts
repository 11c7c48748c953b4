// Markdown is read away from the page's thread, by a worker started with the page (`worker.ts`),
// one request at a time, each with a deadline. A text is read whole, once (`whole_reading.ts`), with
// a deadline that grows with its length; a long one shows a quick first view of its beginning
// meanwhile. A text too long for one reading, or whose whole reading missed its deadline, is read a
// piece at a time instead (`pieces_reading.ts`), each piece within its own deadline, its chapters
// coming with its cut; after the first view, the index of the whole text is built a step at a time
// between the pieces the view wants, and the pieces drawn before it are drawn again through it, in
// place. A worker that misses a deadline is stopped and replaced, and what it was on is asked again
// of the new one with a longer deadline. The text is opened again on the new worker with what its
// first opening made of it (its cut, quick look and outline, `text_opening.ts`, kept as that opening
// sent it) and what its index found so far (each step tells what it finished as it goes, and its
// reply the rest): the new worker walks none of the text again, the index goes on from there, and no
// first view is asked of a text already drawn. Misses are counted per item, never per text: a piece's
// reading, the index's step on the piece or note it was on (named by what the step told before it
// stopped), the text's names, its opening. An item is asked at most `ITEM_TRIES` times in a row (its
// tries start again once it succeeds), and then given up alone: a piece whose own reading keeps
// missing is drawn as the plain text it is meanwhile and read again behind the view until it comes,
// and stays plain once it misses the longest deadline; the index takes the piece or note it missed on
// alone, and passes over one that misses the longest deadline alone, what the outline found in it
// standing in. So a busy machine makes a text later, and only an item that
// keeps missing the longest deadline is less; a miss costs its own item again, never the text, so
// the characters a text's reading walks and reads stay within a small multiple of its length,
// whatever misses. A text closed while the worker is on a request of it has that request ended at
// once, its worker replaced, so that no other text waits on it. A request the worker fails on is
// answered by its failure at once: a text that cannot be read whole is read a piece at a time, a
// piece is drawn plain, and the index passes over the piece or note it failed on. The worker has no
// HTML parser to decode named character references with: it finds the names a text holds, the page
// decodes those (`names_in_page.ts`) and opens the text with them, once. A long text's quick first
// view is asked of the reader on its own, as soon as the names of its beginning are decoded: it
// waits for no other name, nor for a reading of the whole text.
// Nothing here walks a text, but where no worker can run, or until one slow to start is ready: every
// text is then cut at its line ends here, and drawn as the plain text it is. Nothing is lost either way.
import {
  CUT_CHARS_PER_MS,
  ITEM_TRIES,
  MOST_LATE_DOUBLINGS,
  MOST_WHOLE_DEADLINES,
  NAMES_PER_TURN,
  PIECE_DEADLINE_MS,
  PREVIEW_FROM_CHARS,
  PIECE_TRIES,
  START_DEADLINE_MS,
  WHOLE_CHARS,
  WHOLE_CHARS_PER_MS,
} from "../limits";
import type { Chapter, Cut, DrawnBlock } from "./document_model";
import { unit_ends } from "./units";
import { add_to_journal, empty_journal, type IndexJournal, type IndexPace } from "./index_journal";
import type { DecodedNames } from "./named_references";
import { decode_names_in_page } from "./names_in_page";
import type { ReaderAhead, ReaderReply, ReaderRequest } from "./reader_host";
import type { TextOpening } from "./text_opening";

/** The page's end of a reader: requests go out one at a time, each reply comes to `answer`. */
export type ReaderPort = { post(request: ReaderRequest): void; stop(): void };
/** Starts a reader; it calls `ready` once it takes requests, or `failed` if it cannot start. */
export type ReaderStarter = (
  answer: (reply: ReaderReply | ReaderAhead) => void,
  ready: () => void,
  failed: () => void,
) => ReaderPort;

function start_worker(
  answer: (reply: ReaderReply | ReaderAhead) => void,
  ready: () => void,
  failed: () => void,
): ReaderPort {
  const worker = new Worker(new URL("./worker.ts", import.meta.url), { type: "module" });
  worker.onmessage = (event: MessageEvent<ReaderReply | ReaderAhead | "ready">) =>
    event.data === "ready" ? ready() : answer(event.data);
  // A script that does not load or run: a request it was given is left to its deadline.
  worker.onerror = failed;
  return { post: (request) => worker.postMessage(request), stop: () => worker.terminate() };
}

/** What a text's reading tells its view: a whole reading as a cut whose one piece is drawn, `first`
 *  while it is only the quick first view; or, read a piece at a time, the cut and then each piece's
 *  drawing (a piece drawn again once the index of the whole text is built). */
export type ReadingEvents = {
  read(cut: Cut, blocks: DrawnBlock[], first: boolean): void;
  cut(cut: Cut): void;
  drawn(piece: number, blocks: DrawnBlock[]): void;
  chapters(chapters: Chapter[]): void;
};

/** A text being read: the pieces its view wants read (nearest first) and whether it wants chapters. */
export type MarkdownReading = { want(pieces: readonly number[]): void; want_chapters(): void; close(): void };

/** Where a text's named character references are: to be found by the reader, being decoded by the
 *  page (those of its beginning once they are), or decoded. */
type Names = { state: "to find" | "decoding"; beginning?: DecodedNames } | { state: "decoded"; names: DecodedNames };

/** What a text is opened on: nothing yet, a reader (of a generation), or no reader (none can run, or
 *  none is ready yet). */
type Opened = { on: "nothing" } | { on: "reader"; generation: number } | { on: "no reader" };

/** The index of a text read a piece at a time: what its steps found so far, the pace of its next
 *  step, and whether it is built, or given up (passing over a piece or note failed or missed too). */
type Index = { journal: IndexJournal; pace: IndexPace; built: boolean; given_up: boolean };

type Text = {
  id: number;
  text: string;
  events: ReadingEvents;
  cut?: Cut;
  /** What opening the text to be read a piece at a time made of it, handed to each reader it is
   *  opened on again; and whether a first view of it was asked. */
  opening?: TextOpening;
  previewed: boolean;
  /** Read whole, until a whole reading misses its deadline; `done` once it came. */
  whole: boolean;
  done: boolean;
  /** The chapters known so far, told once the view asks for them. */
  found?: Chapter[];
  wants_chapters: boolean;
  opened: Opened;
  names: Names;
  /** Pieces drawn as the plain text they are: for good, or for now (`late`: read again behind the
   *  view's wants until the reading comes or misses the longest deadline). */
  plain: Set<number>;
  late: Set<number>;
  wanted: number[];
  index: Index;
  /** The deadlines each item of the text missed, by `request_key`: a piece's reading, a step of the
   *  index by the piece or note it was on. */
  misses: Map<string, number>;
  /** Whether the text stays as drawn: it cannot be cut. */
  stopped: boolean;
  /** Whether a piece was drawn: the index is built only after the first view. */
  viewed: boolean;
  /** Pieces drawn before the index was built, and those to draw again now that it is. */
  early: Set<number>;
  again: number[];
};

/** The request the reader is on, and the blocks of its whole reading sent ahead of the reply. */
type Running = { text: Text; request: ReaderRequest; timer: number; ahead: DrawnBlock[][] };

/** The reader the page's texts share, and what it is doing. */
const reader = {
  starter: (typeof Worker === "function" ? start_worker : null) as ReaderStarter | null,
  deadline_ms: PIECE_DEADLINE_MS,
  whole_chars: WHOLE_CHARS,
  port: null as ReaderPort | null,
  /** Counts the readers started: a reply from a stopped one is not heard. */
  generation: 0,
  ready: false,
  /** The reader missed its start deadline: texts are drawn plain until it is ready. */
  late_start: false,
  running: null as Running | null,
  start_timer: 0,
  pumping: false,
  /** Texts closed, let go of by the reader before its next request. */
  closing: [] as number[],
};

const texts = new Map<number, Text>();
let next_id = 1;

/** Replaces the reader, the deadline of a piece and the longest text read whole (tests; null: no
 *  reader can run). */
export function replace_markdown_reader(
  next: ReaderStarter | null,
  piece_deadline_ms = PIECE_DEADLINE_MS,
  whole_up_to = WHOLE_CHARS,
): void {
  stop_reader();
  reader.starter = next;
  reader.deadline_ms = piece_deadline_ms;
  reader.whole_chars = whole_up_to;
}

/** The text cut into units at line ends, for drawing it as plain text throughout where no reader
 *  can run or is ready: the one walk of a text on the page's thread. */
function plain_cut(text: string): Cut {
  const units = [0, ...unit_ends(text)];
  if (units.length === 1) units.push(0);
  return { pieces: units, units };
}

const plain_piece = (cut: Cut, piece: number): DrawnBlock[] => [{ from: cut.pieces[piece], to: cut.pieces[piece + 1] }];

function stop_reader(): void {
  reader.port?.stop();
  reader.port = null;
  reader.ready = false;
  reader.late_start = false;
  reader.generation += 1;
  reader.closing.length = 0;
  if (reader.running) window.clearTimeout(reader.running.timer);
  reader.running = null;
  window.clearTimeout(reader.start_timer);
}

function started_reader(): ReaderPort | null {
  if (reader.port || !reader.starter) return reader.port;
  const mine = reader.generation;
  const on_ready = () => {
    if (mine !== reader.generation) return;
    window.clearTimeout(reader.start_timer);
    reader.ready = true;
    reader.late_start = false;
    pump();
  };
  // A reader that cannot start never will: the texts are drawn as plain text.
  const failed = () => {
    if (mine !== reader.generation || reader.ready) return;
    reader.starter = null;
    stop_reader();
    pump();
  };
  // One slow to start, on a busy machine: the texts are drawn as plain text until it is ready.
  const late = () => {
    if (mine !== reader.generation || reader.ready) return;
    reader.late_start = true;
    pump();
  };
  try {
    reader.port = reader.starter((reply) => mine === reader.generation && answered(reply), on_ready, failed);
  } catch {
    reader.starter = null;
    return null;
  }
  if (!reader.starter) {
    reader.port.stop();
    reader.port = null;
    return null;
  }
  if (!reader.ready) reader.start_timer = window.setTimeout(late, START_DEADLINE_MS);
  return reader.port;
}

/** Starts the reader ahead of the first text, so that it does not wait for the worker. */
export function start_markdown_reader(): void {
  started_reader();
}

const opened_now = (text: Text) => text.opened.on === "reader" && text.opened.generation === reader.generation;

// The next request the view waits for: a text's names, its opening (its whole reading, or its cut
// into pieces), then the pieces its view wants. The most recently opened text goes first.
function next_request(text: Text): ReaderRequest | null {
  const doc = text.id;
  if (text.done || text.stopped) return null;
  const { names } = text;
  // A first view only while nothing of the text is drawn, with the names of its beginning alone.
  const first_view = !text.cut && !text.previewed && text.text.length >= PREVIEW_FROM_CHARS;
  const first = names.state === "decoded" ? names.names : names.beginning;
  if (first_view && first) return { kind: "preview", doc, text: text.text, names: first };
  if (names.state === "to find") return { kind: "names", doc, text: text.text, beginning: first_view };
  if (names.state !== "decoded") return null;
  if (!opened_now(text)) {
    const open = { kind: "open", doc, text: text.text, names: names.names, whole: text.whole } as const;
    return text.whole ? open : { ...open, opening: text.opening, index: text.index.journal };
  }
  const wanted = text.wanted.find((piece) => !drawn_plain(text, piece));
  return wanted === undefined ? null : { kind: "read", doc, piece: wanted };
}

// What is done while no view waits, after the first view: a piece drawn plain for now, a step of a
// text's index, then its pieces drawn before the index to draw again.
function next_in_background(text: Text): ReaderRequest | null {
  if (text.done || text.stopped || !opened_now(text) || !text.viewed) return null;
  const [late] = text.late;
  if (late !== undefined) return { kind: "read", doc: text.id, piece: late };
  if (!text.index.built && !text.index.given_up) return { kind: "index", doc: text.id, pace: text.index.pace };
  while (text.again.length > 0 && text.plain.has(text.again[0])) text.again.shift();
  return text.again.length > 0 ? { kind: "read", doc: text.id, piece: text.again[0] } : null;
}

// Answers the text's wants without a reader: every piece as plain text.
function without_reader(text: Text): void {
  if (text.done) return;
  text.cut ??= plain_cut(text.text);
  if (text.opened.on !== "no reader") {
    text.opened = { on: "no reader" };
    text.events.cut(text.cut);
  }
  for (const piece of text.wanted.splice(0)) text.events.drawn(piece, plain_piece(text.cut, piece));
  tell_chapters(text, []);
}

// The first of the texts that `next` gives a request for, and that request.
function first_request(
  active: readonly Text[],
  next: (text: Text) => ReaderRequest | null,
): { text: Text; request: ReaderRequest } | null {
  for (const text of active) {
    const request = next(text);
    if (request) return { text, request };
  }
  return null;
}

// The item a request is on, whose misses are counted: a step of the index by the piece or note where
// it is, past what it told it finished.
function request_key(text: Text, request: ReaderRequest): string {
  if (request.kind === "read") return `read ${request.piece}`;
  if (request.kind === "open" && request.whole) return "whole";
  if (request.kind === "index") return `index ${text.index.journal.at.phase} ${text.index.journal.at.next}`;
  return request.kind;
}

// How long the reader may take over a request: twice as long again for each deadline it missed.
function allowed_ms(text: Text, request: ReaderRequest): number {
  const late = 2 ** Math.min(text.misses.get(request_key(text, request)) ?? 0, MOST_LATE_DOUBLINGS);
  if (request.kind === "names" || request.kind === "preview") {
    return late * (reader.deadline_ms + text.text.length / CUT_CHARS_PER_MS);
  }
  if (request.kind !== "open") return late * reader.deadline_ms;
  return request.whole
    ? Math.min(
        2 * reader.deadline_ms + text.text.length / WHOLE_CHARS_PER_MS,
        MOST_WHOLE_DEADLINES * reader.deadline_ms,
      )
    : late * (reader.deadline_ms + text.text.length / CUT_CHARS_PER_MS);
}

function pump(): void {
  if (reader.pumping) return;
  reader.pumping = true;
  try {
    while (!reader.running) {
      const active = [...texts.values()].reverse();
      const port = started_reader();
      if (!port) {
        active.forEach(without_reader);
        return;
      }
      if (!reader.ready) {
        if (reader.late_start) active.forEach(without_reader);
        return;
      }
      for (const doc of reader.closing.splice(0)) port.post({ kind: "close", doc });
      const chosen = first_request(active, next_request) ?? first_request(active, next_in_background);
      if (!chosen) return;
      const { text, request } = chosen;
      const running: Running = { text, request, timer: 0, ahead: [] };
      running.timer = window.setTimeout(() => missed(running), allowed_ms(text, request));
      reader.running = running;
      if (request.kind === "open") open_on_reader(text);
      if (request.kind === "names") text.names = { ...text.names, state: "decoding" };
      // A first view is asked once: one that misses or fails leaves the text to its reading.
      if (request.kind === "preview") text.previewed = true;
      port.post(request);
    }
  } finally {
    reader.pumping = false;
  }
}

// A text drawn plain while the reader was late to start is cut, and its chapters found, anew.
function open_on_reader(text: Text): void {
  if (text.opened.on === "no reader") {
    text.cut = undefined;
    text.found = undefined;
  }
  text.opened = { on: "reader", generation: reader.generation };
}

function answered(reply: ReaderReply | ReaderAhead): void {
  const now = reader.running;
  if (reply.kind === "indexed") {
    if (now?.request.kind === "index" && now.request.doc === reply.doc)
      add_to_journal(now.text.index.journal, reply.added);
    return;
  }
  if (reply.kind === "blocks") {
    if (now?.request.kind === "open" && now.request.doc === reply.doc) now.ahead.push(reply.blocks);
    return;
  }
  // A text opened to be read whole may be answered by its reading, or by its cut into pieces.
  const kind = reply.kind === "whole" ? "open" : reply.kind === "failed" ? reply.asked : reply.kind;
  if (!now || now.request.doc !== reply.doc || now.request.kind !== kind) return;
  window.clearTimeout(now.timer);
  reader.running = null;
  const text = texts.get(reply.doc);
  if (text && reply.kind === "whole") reply.reading.blocks = [...now.ahead.flat(), ...reply.reading.blocks];
  if (text && reply.kind === "failed") failed(text, now.request);
  else if (text) {
    // The item's tries start again: a miss later, on a new reader, is a new run of misses.
    text.misses.delete(request_key(text, now.request));
    take(text, reply);
  }
  pump();
}

// The reader failed on a request, and would fail again: the text's names are left undecoded; a text
// that cannot be read whole is opened again to be read a piece at a time, one that cannot be cut is
// drawn as plain text; a piece is drawn as the plain text it is; the index takes the piece or note
// it failed on alone, then passes over it, and is given up if it fails even so.
function failed(text: Text, request: ReaderRequest): void {
  switch (request.kind) {
    case "names":
      text.names = { state: "decoded", names: new Map() };
      break;
    case "open":
      if (request.whole) {
        text.whole = false;
        text.opened = { on: "nothing" };
      } else stop_reading(text);
      break;
    case "read":
      text.late.delete(request.piece);
      text.plain.add(request.piece);
      text.again = text.again.filter((piece) => piece !== request.piece);
      draw_plain_wanted(text);
      break;
    case "index": {
      const { index } = text;
      if (request.pace === "skip") index.given_up = true;
      index.pace = request.pace === "steps" ? "one" : "skip";
      break;
    }
  }
}

// The text stays as drawn: nothing more of it is asked of the reader, and what its view wants that
// is not drawn is drawn as the plain text it is.
function stop_reading(text: Text): void {
  text.stopped = true;
  if (text.cut) draw_plain_wanted(text);
  else without_reader(text);
}

// Decodes the text's names a turn at a time; it is opened once all are.
function decode_names(text: Text, names: string[], decoded = new Map<string, string | false>()): void {
  decode_names_in_page(names.splice(0, NAMES_PER_TURN), decoded);
  if (names.length === 0) {
    text.names = { state: "decoded", names: decoded };
    pump();
  } else {
    window.setTimeout(() => {
      if (texts.has(text.id)) decode_names(text, names, decoded);
    }, 0);
  }
}

function tell_chapters(text: Text, chapters: Chapter[]): void {
  text.found = chapters;
  if (text.wants_chapters) text.events.chapters(chapters);
}

function take(text: Text, reply: ReaderReply): void {
  switch (reply.kind) {
    case "names":
      // Those of a beginning are at most a turn's.
      if (reply.beginning) text.names = { state: "to find", beginning: decode_names_in_page(reply.names) };
      else decode_names(text, reply.names);
      break;
    case "preview":
      if (reply.reading) text.events.read(reply.reading.cut, reply.reading.blocks, true);
      break;
    case "whole":
      text.done = true;
      text.events.read(reply.reading.cut, reply.reading.blocks, false);
      tell_chapters(text, reply.reading.chapters);
      break;
    case "open":
      text.opening ??= reply.opening;
      if (!text.cut) {
        text.cut = reply.cut;
        text.events.cut(reply.cut);
      }
      if (!text.found) tell_chapters(text, reply.chapters);
      break;
    case "read":
      text.wanted = text.wanted.filter((piece) => piece !== reply.piece);
      text.again = text.again.filter((piece) => piece !== reply.piece);
      text.late.delete(reply.piece);
      text.viewed = true;
      if (!text.index.built) text.early.add(reply.piece);
      text.events.drawn(reply.piece, reply.blocks);
      break;
    case "index": {
      const { index } = text;
      add_to_journal(index.journal, reply.added);
      index.pace = "steps";
      if (reply.added.at.phase !== "done") break;
      index.built = true;
      // A piece passed over is drawn through the outline, as it was.
      const passed = new Set(index.journal.passed);
      text.again = [...text.early].filter((piece) => !passed.has(piece));
      text.early.clear();
      tell_chapters(text, index.journal.chapters);
      break;
    }
  }
}

// The reader missed the deadline: it is replaced, and the item it was on asked again of the new one
// with a longer deadline, up to `ITEM_TRIES` times. A whole reading is not: the text is read a piece
// at a time instead. Names that keep missing are left undecoded; a text whose cut keeps missing is
// drawn as plain text. A piece that keeps missing is drawn as the plain text it is until its reading comes,
// and for good once it misses the longest deadline; the index takes the piece or note it missed on
// alone, and passes over one that misses alone at the longest deadline (and is given up where even
// passing over misses).
function missed(late: Running): void {
  if (reader.running !== late) return;
  const { text, request } = late;
  stop_reader();
  const key = request_key(text, request);
  const misses = (text.misses.get(key) ?? 0) + 1;
  text.misses.set(key, misses);
  const tried = misses >= ITEM_TRIES;
  switch (request.kind) {
    case "names":
      text.names = tried ? { state: "decoded", names: new Map() } : { state: "to find" };
      break;
    case "open":
      if (request.whole) text.whole = false;
      else if (tried) stop_reading(text);
      break;
    case "read":
      if (tried) {
        text.late.delete(request.piece);
        text.plain.add(request.piece);
      } else if (misses >= PIECE_TRIES) text.late.add(request.piece);
      break;
    case "index":
      if (request.pace === "skip") text.index.given_up = true;
      text.index.pace = tried ? "skip" : "one";
      break;
  }
  draw_plain_wanted(text);
  pump();
}

const drawn_plain = (text: Text, piece: number) => text.stopped || text.plain.has(piece) || text.late.has(piece);

// The wanted pieces that are plain, for good or for now, are drawn at once.
function draw_plain_wanted(text: Text): void {
  const cut = text.cut;
  if (!cut) return;
  const plain = text.wanted.filter((piece) => drawn_plain(text, piece));
  text.wanted = text.wanted.filter((piece) => !drawn_plain(text, piece));
  if (plain.length > 0) text.viewed = true;
  for (const piece of plain) text.events.drawn(piece, plain_piece(cut, piece));
}

/** Reads `text` for its view, which hears of it through `events`. Nothing here walks the text: the
 *  reader finds its names, and the page decodes only those. */
export function read_markdown_text(text: string, events: ReadingEvents): MarkdownReading {
  const entry: Text = {
    id: next_id++,
    text,
    events,
    previewed: false,
    whole: text.length <= reader.whole_chars,
    done: false,
    wants_chapters: false,
    opened: { on: "nothing" },
    names: { state: "to find" },
    plain: new Set(),
    late: new Set(),
    wanted: [],
    index: { journal: empty_journal(), pace: "steps", built: false, given_up: false },
    misses: new Map(),
    stopped: false,
    viewed: false,
    early: new Set(),
    again: [],
  };
  texts.set(entry.id, entry);
  pump();
  return {
    want(pieces) {
      if (!texts.has(entry.id)) return;
      entry.wanted = [...pieces];
      draw_plain_wanted(entry);
      pump();
    },
    want_chapters() {
      if (!texts.has(entry.id)) return;
      entry.wants_chapters = true;
      if (entry.found) entry.events.chapters(entry.found);
      pump();
    },
    close() {
      if (!texts.delete(entry.id)) return;
      // A request of the text is ended at once, however long it would take: its reader is replaced,
      // and the other texts are opened on the new one from what was made of them.
      if (reader.running?.text === entry) stop_reader();
      else if (opened_now(entry)) reader.closing.push(entry.id);
      pump();
    },
  };
}
