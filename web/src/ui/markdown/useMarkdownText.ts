import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { KEPT_PIECES } from "../limits";
import type { Chapter, Cut, DrawnBlock } from "./document_model";
import { read_markdown_text, type MarkdownReading } from "./reading";

export type MarkdownText = {
  /** The text drawn: the last one's until the reading of a new one comes. */
  text: string;
  /** A new text is being read while the last one's drawing stands. */
  stale: boolean;
  /** Where the text is cut, once known. */
  cut: Cut | null;
  /** What is drawn is only a quick first view, until the whole reading comes. */
  first: boolean;
  /** The piece that holds each unit. */
  piece_of: (unit: number) => number;
  /** A piece's drawing, once read. */
  drawing: (piece: number) => DrawnBlock[] | undefined;
  /** Asks for these pieces, nearest first. */
  want: (pieces: readonly number[]) => void;
  /** The chapters, once all are read (only when asked for). */
  chapters: readonly Chapter[] | null;
  /** Changes whenever a drawing arrives. */
  revision: number;
};

type State = {
  text: string;
  cut: Cut | null;
  first: boolean;
  drawings: Map<number, DrawnBlock[]>;
  chapters: readonly Chapter[] | null;
  revision: number;
};

const fresh = (text: string): State => ({
  text,
  cut: null,
  first: false,
  drawings: new Map(),
  chapters: null,
  revision: 0,
});

/** Reads `text` away from the page (`reading.ts`) for as long as the view shows it. */
export function useMarkdownText(text: string, with_chapters = false): MarkdownText {
  // A new text keeps the last one's drawing until its own reading comes: a polled text that grows
  // does not go blank, nor lose its place, while it is read again.
  const [current, setState] = useState(() => fresh(text));
  const stale = current.text !== text;
  const reading = useRef<MarkdownReading | null>(null);
  const wanted_now = useRef<ReadonlySet<number>>(new Set());

  useEffect(() => {
    // `keeps` tells when the last state stands as it is.
    const update = (change: (last: State) => State, keeps = (_last: State) => false) =>
      setState((last) => (keeps(last) ? last : change(last.text === text ? last : fresh(text))));
    const handle = read_markdown_text(text, {
      read: (cut, blocks, first) =>
        update(
          (last) => ({ ...last, cut, first, drawings: new Map([[0, blocks]]), revision: last.revision + 1 }),
          // A quick first view never stands in for the last text's drawing (`useShownReading`): a
          // changed text's is not taken, and the last drawing stands until the new reading's own.
          (last) => first && last.text !== text && last.cut !== null,
        ),
      cut: (cut) =>
        update((last) => ({ ...last, cut, first: false, drawings: new Map(), revision: last.revision + 1 })),
      drawn: (piece, blocks) =>
        update((last) => {
          const drawings = new Map(last.drawings);
          drawings.delete(piece);
          drawings.set(piece, blocks);
          // The drawings used longest ago go first, but none the view wants now.
          for (const kept of drawings.keys()) {
            if (drawings.size <= KEPT_PIECES) break;
            if (!wanted_now.current.has(kept)) drawings.delete(kept);
          }
          return { ...last, drawings, revision: last.revision + 1 };
        }),
      chapters: (chapters) => update((last) => ({ ...last, chapters })),
    });
    reading.current = handle;
    if (with_chapters) handle.want_chapters();
    return () => {
      reading.current = null;
      handle.close();
    };
  }, [text, with_chapters]);

  const cut = current.cut;
  const unit_pieces = useMemo(() => {
    if (!cut) return [];
    const pieces: number[] = [];
    let piece = 0;
    for (let unit = 0; unit + 1 < cut.units.length; unit += 1) {
      while (piece + 2 < cut.pieces.length && cut.pieces[piece + 1] <= cut.units[unit]) piece += 1;
      pieces.push(piece);
    }
    return pieces;
  }, [cut]);
  const drawings = current.drawings;
  const drawing = useCallback((piece: number) => drawings.get(piece), [drawings]);
  const piece_of = useCallback((unit: number) => unit_pieces[unit] ?? 0, [unit_pieces]);
  const want = useCallback(
    (pieces: readonly number[]) => {
      if (stale) return;
      wanted_now.current = new Set(pieces);
      reading.current?.want(pieces.filter((piece) => !drawings.has(piece)));
    },
    [drawings, stale],
  );
  return {
    text: current.text,
    stale,
    cut,
    first: current.first,
    piece_of,
    drawing,
    want,
    chapters: current.chapters,
    revision: current.revision,
  };
}
