// Markdown is read away from the page's thread, by a worker started with the page (`worker.ts`),
// one request at a time, each with a deadline. A text is read whole, once (`whole_reading.ts`), with
// a deadline that grows with its length; a long one shows a quick first view of its beginning
// meanwhile. A text too long for one reading, or whose whole reading missed its deadline, is read a
// piece at a time instead (`pieces_reading.ts`), each piece within its own deadline: a worker that
// misses one is stopped and replaced, and the piece it was on is drawn as the plain text it is. Where
// no worker can run, every text is drawn as plain text. Nothing is lost either way. The worker has no
// HTML parser to decode named character references with: the page decodes the names a text holds
// (`names_in_page.ts`) and opens the text with them, once.
import { plain_units, type Chapter, type Cut, type DrawnBlock } from "./document_model";
import type { DecodedNames } from "./named_references";
import { decode_names_in_page, NAMES_PER_TURN, reference_names } from "./names_in_page";
import type { ReaderAhead, ReaderReply, ReaderRequest } from "./reader_host";

/** How long the reader may take over one piece. */
export const PIECE_DEADLINE_MS = 1_000;
/** How long a worker may take to start. */
const START_DEADLINE_MS = 30_000;
/** A text up to this long is read whole. */
export const WHOLE_CHARS = 512 * 1024;
/** A whole reading may take two pieces' deadlines, and a millisecond for every this many characters:
 *  a first view stands in meanwhile, and falling back costs more than waiting. */
const WHOLE_CHARS_PER_MS = 20;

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

let starter: ReaderStarter | null = typeof Worker === "function" ? start_worker : null;
let deadline_ms = PIECE_DEADLINE_MS;
let whole_chars = WHOLE_CHARS;

/** Replaces the reader, the deadline of a piece and the longest text read whole (tests; null: no
 *  reader can run). */
export function replace_markdown_reader(
  next: ReaderStarter | null,
  piece_deadline_ms = PIECE_DEADLINE_MS,
  whole_up_to = WHOLE_CHARS,
): void {
  stop_reader();
  starter = next;
  deadline_ms = piece_deadline_ms;
  whole_chars = whole_up_to;
}

/** What a text's reading tells its view: a whole reading as a cut whose one piece is drawn, `first`
 *  while it is only the quick first view; or, read a piece at a time, the cut and then each piece's
 *  drawing. */
export type ReadingEvents = {
  read(cut: Cut, blocks: DrawnBlock[], first: boolean): void;
  cut(cut: Cut): void;
  drawn(piece: number, blocks: DrawnBlock[]): void;
  chapters(chapters: Chapter[]): void;
};

/** A text being read: the pieces its view wants read (nearest first) and whether it wants chapters. */
export type MarkdownReading = { want(pieces: readonly number[]): void; want_chapters(): void; close(): void };

type Text = {
  id: number;
  text: string;
  events: ReadingEvents;
  cut?: Cut;
  /** Read whole, until a whole reading misses its deadline; `done` once it came. */
  whole: boolean;
  done: boolean;
  /** The chapters of the whole reading, kept until the view asks for them. */
  found?: Chapter[];
  wants_chapters: boolean;
  /** The reader this text was opened on. */
  opened_on: number;
  /** The text's named character references once decoded. */
  names?: DecodedNames;
  plain: Set<number>;
  wanted: number[];
  chapters: { next: number; found: Chapter[] } | null;
};

/** The request the reader is on, and the blocks of its whole reading sent ahead of the reply. */
type Running = { text: Text; request: ReaderRequest; timer: number; ahead: DrawnBlock[][] };

const texts = new Map<number, Text>();
let next_id = 1;
let port: ReaderPort | null = null;
let generation = 0;
let ready = false;
let running: Running | null = null;
let start_timer = 0;
let pumping = false;
// Texts closed, let go of by the reader before its next request.
const closing: number[] = [];

/** The text cut into units at line ends, for drawing it as plain text throughout. */
export function plain_cut(text: string): Cut {
  const units = [0];
  plain_units(text, 0, units);
  return { pieces: units, units };
}

const plain_piece = (cut: Cut, piece: number): DrawnBlock[] => [{ from: cut.pieces[piece], to: cut.pieces[piece + 1] }];

function stop_reader(): void {
  port?.stop();
  port = null;
  ready = false;
  generation += 1;
  closing.length = 0;
  if (running) window.clearTimeout(running.timer);
  running = null;
  window.clearTimeout(start_timer);
}

function reader(): ReaderPort | null {
  if (port || !starter) return port;
  const mine = generation;
  const on_ready = () => {
    if (mine !== generation) return;
    window.clearTimeout(start_timer);
    ready = true;
    pump();
  };
  // A reader that never starts never will: the texts are drawn as plain text.
  const never = () => {
    if (mine !== generation || ready) return;
    starter = null;
    stop_reader();
    pump();
  };
  try {
    port = starter((reply) => mine === generation && answered(reply), on_ready, never);
  } catch {
    starter = null;
    return null;
  }
  if (!starter) {
    port.stop();
    port = null;
    return null;
  }
  if (!ready) start_timer = window.setTimeout(never, START_DEADLINE_MS);
  return port;
}

/** Starts the reader ahead of the first text, so that it does not wait for the worker. */
export function start_markdown_reader(): void {
  reader();
}

// The next request: a text's opening (its whole reading, or its cut into pieces), then the pieces
// its view wants; chapters last. The most recently opened text goes first.
function next_request(text: Text): ReaderRequest | null {
  const doc = text.id;
  if (text.done || !text.names) return null;
  if (text.opened_on !== generation) {
    return { kind: "open", doc, text: text.text, names: text.names, whole: text.whole, cut: text.cut };
  }
  const wanted = text.wanted.find((piece) => !text.plain.has(piece));
  return wanted === undefined ? null : { kind: "read", doc, piece: wanted };
}

function next_chapters(text: Text): ReaderRequest | null {
  const found = text.chapters;
  if (!found || text.done || text.opened_on !== generation) return null;
  const count = text.cut!.pieces.length - 1;
  while (found.next < count && text.plain.has(found.next)) found.next += 1;
  if (found.next < count) return { kind: "chapters", doc: text.id, piece: found.next };
  text.chapters = null;
  text.events.chapters(found.found);
  return null;
}

// Answers the text's wants without a reader: every piece as plain text.
function without_reader(text: Text): void {
  if (text.done) return;
  text.cut ??= plain_cut(text.text);
  if (text.opened_on !== -2) {
    text.opened_on = -2;
    text.events.cut(text.cut);
  }
  for (const piece of text.wanted.splice(0)) text.events.drawn(piece, plain_piece(text.cut, piece));
  if (text.chapters) {
    text.chapters = null;
    text.events.chapters([]);
  }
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

function pump(): void {
  if (pumping) return;
  pumping = true;
  try {
    while (!running) {
      const active = [...texts.values()].reverse();
      if (!reader()) {
        active.forEach(without_reader);
        return;
      }
      if (!ready) return;
      for (const doc of closing.splice(0)) port!.post({ kind: "close", doc });
      const chosen = first_request(active, next_request) ?? first_request(active, next_chapters);
      if (!chosen) return;
      const { text, request } = chosen;
      const allowed =
        request.kind !== "open"
          ? deadline_ms
          : request.whole
            ? 2 * deadline_ms + text.text.length / WHOLE_CHARS_PER_MS
            : deadline_ms + text.text.length / 1_000;
      running = { text, request, timer: window.setTimeout(() => missed(running!), allowed), ahead: [] };
      if (request.kind === "open") text.opened_on = generation;
      port!.post(request);
    }
  } finally {
    pumping = false;
  }
}

function answered(reply: ReaderReply | ReaderAhead): void {
  const now = running;
  if (reply.kind === "preview" || reply.kind === "blocks") {
    if (now?.request.kind !== "open" || now.request.doc !== reply.doc) return;
    if (reply.kind === "blocks") now.ahead.push(reply.blocks);
    else now.text.events.read(reply.reading.cut, reply.reading.blocks, true);
    return;
  }
  // A text opened to be read whole may be answered by its reading, or by its cut into pieces.
  const kind = reply.kind === "whole" ? "open" : reply.kind;
  if (!now || now.request.doc !== reply.doc || now.request.kind !== kind) return;
  window.clearTimeout(now.timer);
  running = null;
  const text = texts.get(reply.doc);
  if (text && reply.kind === "whole") reply.reading.blocks = [...now.ahead.flat(), ...reply.reading.blocks];
  if (text) take(text, reply);
  pump();
}

// Decodes the text's names a turn at a time; it is opened once all are.
function decode_names(text: Text, names: string[], decoded = new Map<string, string | false>()): void {
  decode_names_in_page(names.splice(0, NAMES_PER_TURN), decoded);
  if (names.length === 0) {
    text.names = decoded;
    pump();
  } else {
    window.setTimeout(() => {
      if (texts.has(text.id)) decode_names(text, names, decoded);
    }, 0);
  }
}

function take(text: Text, reply: ReaderReply): void {
  switch (reply.kind) {
    case "whole":
      text.done = true;
      text.events.read(reply.reading.cut, reply.reading.blocks, false);
      text.found = reply.reading.chapters;
      if (text.wants_chapters) text.events.chapters(text.found);
      break;
    case "open":
      if (!text.cut) {
        text.cut = reply.cut;
        text.events.cut(reply.cut);
      }
      break;
    case "read":
      text.wanted = text.wanted.filter((piece) => piece !== reply.piece);
      text.events.drawn(reply.piece, reply.blocks);
      break;
    case "chapters":
      if (text.chapters) {
        text.chapters.found.push(...reply.chapters);
        text.chapters.next += 1;
      }
      break;
  }
}

// The reader missed the deadline: it is replaced, and what it was on drawn as plain text.
function missed(late: Running): void {
  if (running !== late) return;
  const { text, request } = late;
  stop_reader();
  if (request.kind === "open" && request.whole) {
    text.whole = false;
  } else if (request.kind === "open") {
    if (!text.cut) {
      text.cut = plain_cut(text.text);
      text.events.cut(text.cut);
    }
    text.cut.pieces.slice(0, -1).forEach((_, piece) => text.plain.add(piece));
  } else if (request.kind !== "close") {
    text.plain.add(request.piece);
  }
  draw_plain_wanted(text);
  pump();
}

// The wanted pieces that are plain are drawn at once.
function draw_plain_wanted(text: Text): void {
  const cut = text.cut;
  if (!cut) return;
  const plain = text.wanted.filter((piece) => text.plain.has(piece));
  text.wanted = text.wanted.filter((piece) => !text.plain.has(piece));
  for (const piece of plain) text.events.drawn(piece, plain_piece(cut, piece));
}

/** Reads `text` for its view, which hears of it through `events`. */
export function read_markdown_text(text: string, events: ReadingEvents): MarkdownReading {
  const entry: Text = {
    id: next_id++,
    text,
    events,
    whole: text.length <= whole_chars,
    done: false,
    wants_chapters: false,
    opened_on: -1,
    plain: new Set(),
    wanted: [],
    chapters: null,
  };
  texts.set(entry.id, entry);
  decode_names(entry, reference_names(text));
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
      else if (!entry.done) entry.chapters = { next: 0, found: [] };
      pump();
    },
    close() {
      if (!texts.delete(entry.id)) return;
      if (entry.opened_on === generation) closing.push(entry.id);
      pump();
    },
  };
}
