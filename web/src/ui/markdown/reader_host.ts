// The worker's side of the page's reader (`reading.ts`): one request at a time, each answered by one
// reply. A text is opened with the named character references it holds, decoded by the page
// (`names_in_page.ts`), and read whole (`whole_reading.ts`), a quick first view of its beginning sent
// ahead of a long one; or, where the page asks for it (the text is too long for one reading, or its
// reading missed its deadline), cut into pieces that the page then asks for one at a time
// (`pieces_reading.ts`).
import type { Chapter, Cut, DrawnBlock } from "./document_model";
import { take_named_references, type DecodedNames } from "./named_references";
import { PiecesReading } from "./pieces_reading";
import { read_preview, read_whole, type WholeReading } from "./whole_reading";

export type ReaderRequest =
  | { kind: "open"; doc: number; text: string; names: DecodedNames; whole: boolean; cut?: Cut }
  | { kind: "read" | "chapters"; doc: number; piece: number }
  | { kind: "close"; doc: number };

export type ReaderReply =
  | { kind: "whole"; doc: number; reading: WholeReading }
  | { kind: "open"; doc: number; cut: Cut }
  | { kind: "read"; doc: number; piece: number; blocks: DrawnBlock[] }
  | { kind: "chapters"; doc: number; piece: number; chapters: Chapter[] }
  | { kind: "closed"; doc: number };

/** Sent ahead of a whole reading's reply: a quick first view of a long text (its beginning read, the
 *  rest as plain text), and the reading's blocks but the last, a batch at a time, so that the page
 *  takes each in a turn of its own. */
export type ReaderAhead =
  { kind: "preview"; doc: number; reading: WholeReading } | { kind: "blocks"; doc: number; blocks: DrawnBlock[] };

/** Blocks sent in one message. */
const BLOCKS_PER_MESSAGE = 1_000;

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
    const { doc } = request;
    switch (request.kind) {
      case "open": {
        take_named_references(request.names);
        if (request.whole) {
          const first = read_preview(request.text);
          if (first) ahead({ kind: "preview", doc, reading: first });
          const reading = read_whole(request.text);
          const { blocks } = reading;
          let sent = 0;
          for (; blocks.length - sent > BLOCKS_PER_MESSAGE; sent += BLOCKS_PER_MESSAGE) {
            ahead({ kind: "blocks", doc, blocks: blocks.slice(sent, sent + BLOCKS_PER_MESSAGE) });
          }
          return { kind: "whole", doc, reading: { ...reading, blocks: blocks.slice(sent) } };
        }
        const reading = new PiecesReading(request.text, request.cut);
        texts.set(doc, { reading, names: request.names });
        return { kind: "open", doc, cut: reading.cut };
      }
      case "close":
        texts.delete(doc);
        return { kind: "closed", doc };
      case "read":
        return { kind: "read", doc, piece: request.piece, blocks: held(doc).read(request.piece) };
      case "chapters":
        return { kind: "chapters", doc, piece: request.piece, chapters: held(doc).chapters(request.piece) };
    }
  };
}
