// The worker's side of the page's reader (`reading.ts`): one request at a time, each answered by one
// reply. A text's named character references are found here and decoded by the page
// (`names_in_page.ts`), which then opens the text with them. A text is read whole
// (`whole_reading.ts`), a quick first view of its beginning sent ahead of a long one; or, where the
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
import { read_preview, read_whole, type WholeReading } from "./whole_reading";

export type ReaderRequest =
  | { kind: "names"; doc: number; text: string }
  | {
      kind: "open";
      doc: number;
      text: string;
      names: DecodedNames;
      whole: boolean;
      /** Whether a quick first view of a long text is sent ahead: the page has drawn nothing of it. */
      preview?: boolean;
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
  | { kind: "names"; doc: number; names: string[] }
  | { kind: "whole"; doc: number; reading: WholeReading }
  /** `opening` when made here: one handed over is not sent back. */
  | { kind: "open"; doc: number; cut: Cut; chapters: Chapter[]; opening?: TextOpening }
  | { kind: "read"; doc: number; piece: number; blocks: DrawnBlock[] }
  | { kind: "index"; doc: number; added: IndexJournal }
  | { kind: "closed"; doc: number }
  /** The request of `kind` threw: it is not taken again as it was. */
  | { kind: "failed"; doc: number; asked: ReaderRequest["kind"]; error: string };

/** Sent ahead of a whole reading's reply: a quick first view of a long text (its beginning read, the
 *  rest as plain text), and the reading's blocks but the last, a batch at a time, so that the page
 *  takes each in a turn of its own. Sent ahead of an index step's reply: what the step finished
 *  before each further piece or note that takes time. */
export type ReaderAhead =
  | { kind: "preview"; doc: number; reading: WholeReading }
  | { kind: "blocks"; doc: number; blocks: DrawnBlock[] }
  | { kind: "indexed"; doc: number; added: IndexJournal };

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
      case "names":
        return { kind: "names", doc, names: reference_names(request.text) };
      case "open": {
        take_named_references(request.names);
        // A long text's beginning comes first, whichever way it is read: its whole reading, or its
        // cut, walks all of it.
        const first = request.preview ? read_preview(request.text) : null;
        if (first) ahead({ kind: "preview", doc, reading: first });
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
