// The worker's side of the page's reader (`reading.ts`): one request at a time, each answered by one
// reply. A text's named character references are found here (those of a long text's beginning
// first, for its quick first view) and decoded by the page (`names_in_page.ts`), which opens the
// text once it has them all. A text is read whole
// (`whole_reading.ts`); or, where the
// page asks for it (the text is too long for one reading, or its reading missed its deadline), cut
// into pieces, its chapters found at once, and its pieces read as the page asks for them, the index
// of the whole text built a step at a time in between (`pieces_reading.ts`), each step telling what
// it finished as it goes (so that a step stopped on a piece or note names it) and its reply the rest,
// and a text opened again going on from what its opening and its index made of it before, walking
// none of it again. A request that throws is answered at once by its failure, never by silence.
import { BLOCKS_PER_MESSAGE, INDEX_STEP_MS } from "../limits";
import type { Chapter, Cut, DrawnBlock } from "./document_model";
import type { IndexJournal, IndexPace } from "./index_journal";
import { reference_names, take_named_references, type DecodedNames } from "./named_references";
import { PiecesReading } from "./pieces_reading";
import type { TextOpening } from "./text_opening";
import { preview_head, read_preview, read_whole, type WholeReading } from "./whole_reading";

export type ReaderRequest =
  /** `beginning`: only those of what a first view reads, so that it waits for no walk of the text. */
  | { kind: "names"; doc: number; text: string; beginning?: boolean }
  | { kind: "preview"; doc: number; text: string; names: DecodedNames }
  | {
      kind: "open";
      doc: number;
      text: string;
      names: DecodedNames;
      whole: boolean;
      least?: number;
      /** What opening the text made of it and what its index found, on a reader before, to go on
       *  from. */
      opening?: TextOpening;
      index?: IndexJournal;
    }
  | { kind: "read"; doc: number; piece: number }
  | { kind: "index"; doc: number; pace: IndexPace }
  | { kind: "close"; doc: number };

export type ReaderReply =
  | { kind: "names"; doc: number; names: string[]; beginning: boolean }
  /** A quick first view of a long text (its beginning read, the rest as plain text); null for a text
   *  that has none. */
  | { kind: "preview"; doc: number; reading: WholeReading | null }
  | { kind: "whole"; doc: number; reading: WholeReading }
  /** `opening` when made here: one handed over is not sent back. */
  | { kind: "open"; doc: number; cut: Cut; chapters: Chapter[]; opening?: TextOpening }
  | { kind: "read"; doc: number; piece: number; blocks: DrawnBlock[] }
  | { kind: "index"; doc: number; added: IndexJournal }
  | { kind: "closed"; doc: number }
  /** The request of `kind` threw: it is not taken again as it was. */
  | { kind: "failed"; doc: number; asked: ReaderRequest["kind"]; error: string };

/** Sent ahead of a whole reading's reply: the reading's blocks but the last, a batch at a time, so
 *  that the page takes each in a turn of its own. Sent ahead of an index step's reply: what the step finished
 *  before each further piece or note that takes time. */
export type ReaderAhead =
  { kind: "blocks"; doc: number; blocks: DrawnBlock[] } | { kind: "indexed"; doc: number; added: IndexJournal };

/** Answers one request at a time from the texts it holds; `ahead` hears what goes before a reply. */
export function markdown_reader_host(
  ahead: (message: ReaderAhead) => void = () => {},
): (request: ReaderRequest) => ReaderReply {
  const texts = new Map<number, { reading: PiecesReading; names: DecodedNames }>();
  const held = (doc: number) => {
    const text = texts.get(doc);
    if (!text) throw new Error(`no text ${doc}`);
    take_named_references(text.names);
    return text.reading;
  };
  return (request) => {
    try {
      return answer(request);
    } catch (error) {
      return { kind: "failed", doc: request.doc, asked: request.kind, error: String(error) };
    }
  };

  function answer(request: ReaderRequest): ReaderReply {
    const { doc } = request;
    switch (request.kind) {
      case "names": {
        const beginning = request.beginning === true;
        const names = reference_names(beginning ? preview_head(request.text) : request.text);
        return { kind: "names", doc, names, beginning };
      }
      case "preview":
        take_named_references(request.names);
        return { kind: "preview", doc, reading: read_preview(request.text) };
      case "open": {
        take_named_references(request.names);
        if (request.whole) {
          const reading = read_whole(request.text);
          const { blocks } = reading;
          let sent = 0;
          for (; blocks.length - sent > BLOCKS_PER_MESSAGE; sent += BLOCKS_PER_MESSAGE) {
            ahead({ kind: "blocks", doc, blocks: blocks.slice(sent, sent + BLOCKS_PER_MESSAGE) });
          }
          return { kind: "whole", doc, reading: { ...reading, blocks: blocks.slice(sent) } };
        }
        const { text, least, index, opening } = request;
        const reading = new PiecesReading(text, least, index, opening);
        texts.set(doc, { reading, names: request.names });
        const made = opening ? {} : { opening: reading.opening };
        return { kind: "open", doc, cut: reading.cut, chapters: reading.chapters, ...made };
      }
      case "close":
        texts.delete(doc);
        return { kind: "closed", doc };
      case "read":
        return { kind: "read", doc, piece: request.piece, blocks: held(doc).read(request.piece) };
      case "index": {
        const reading = held(doc);
        const until = performance.now() + INDEX_STEP_MS;
        const more = () => performance.now() < until;
        const added = reading.index_step(more, request.pace, (done) => ahead({ kind: "indexed", doc, added: done }));
        return { kind: "index", doc, added };
      }
    }
  }
}
