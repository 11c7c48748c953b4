import { memo, useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { ReaderBodyDrawn } from "../ui/Reader";
import { result_display_text } from "../ui/result_display_text";
import { result_markdown_class } from "../ui/ResultMarkdown";
import { SafeMarkdownContent } from "../ui/SafeMarkdown";
import { markdown_pieces } from "./markdown_pieces";

/** Text drawn at once: more than a screen holds, so the reader sees the start straight away. */
const FIRST_SCREEN_CHARS = 6_000;
/** How long one slice of the rest may hold the page. */
const SLICE_BUDGET_MS = 24;
/** The drawing speed assumed until a slice has been measured. */
const FIRST_CHARS_PER_MS = 80;
/** A slice never holds more than this, however fast the last one went. */
const MOST_SLICE_CHARS = 12_000;
/** Pieces laid out in full per turn once the whole text is drawn. */
const LAYOUT_PIECES = 8;

// Each piece is a box of its own so that the engine can skip the layout and painting of the pieces
// off screen while the text is drawn (results.css): each slice then costs what the screen shows.
const Piece = memo(function Piece({ text, deferred }: { text: string; deferred: boolean }) {
  return (
    <div className={deferred ? "cv-result-piece cv-result-piece-deferred" : "cv-result-piece"}>
      <SafeMarkdownContent text={text} />
    </div>
  );
});

function pieces_within(pieces: readonly string[], from: number, chars: number): number {
  let end = from;
  let taken = 0;
  while (end < pieces.length && (end === from || taken + pieces[end].length <= chars)) taken += pieces[end++].length;
  return end;
}

type Drawing = { pieces: readonly string[]; drawn: number; started: number; chars: number };

/** How many of `pieces` are drawn: the first screen at once, then the rest in slices that each
 *  hold the page for about `SLICE_BUDGET_MS`, with the page free to paint and answer between
 *  them. A new list starts over; an unchanged one is left as it is. */
function useDrawnPieces(pieces: readonly string[]): number {
  const first = (list: readonly string[]): Drawing => ({
    pieces: list,
    drawn: pieces_within(list, 0, FIRST_SCREEN_CHARS),
    started: 0,
    chars: 0,
  });
  const [drawing, setDrawing] = useState(() => first(pieces));
  const speed = useRef(FIRST_CHARS_PER_MS);
  const current = drawing.pieces === pieces ? drawing : first(pieces);
  if (current !== drawing) setDrawing(current);

  useLayoutEffect(() => {
    if (current.chars === 0) return;
    const spent = Math.max(performance.now() - current.started, 1);
    speed.current = Math.max(current.chars / spent, 1);
  }, [current]);

  useEffect(() => {
    if (current.drawn >= pieces.length) return;
    const timer = window.setTimeout(() => {
      const chars = Math.min(speed.current * SLICE_BUDGET_MS, MOST_SLICE_CHARS);
      const drawn = pieces_within(pieces, current.drawn, chars);
      const taken = pieces.slice(current.drawn, drawn).reduce((sum, piece) => sum + piece.length, 0);
      setDrawing({ pieces, drawn, started: performance.now(), chars: taken });
    }, 0);
    return () => window.clearTimeout(timer);
  }, [current, pieces]);

  return current.drawn;
}

/** How many pieces are laid out in full, the rest left to the engine to skip while off screen. A
 *  text drawn in slices is laid out in full only once drawn whole, a few pieces per turn, so that
 *  no single turn lays out the whole text; one drawn at once is laid out at once. */
function useLaidOutPieces(pieces: readonly string[], drawn: number): number {
  const first = (list: readonly string[]) => ({ pieces: list, count: drawn >= list.length ? list.length : 0 });
  const [layout, setLayout] = useState(() => first(pieces));
  const current = layout.pieces === pieces ? layout : first(pieces);
  if (current !== layout) setLayout(current);

  useEffect(() => {
    if (drawn < pieces.length || current.count >= pieces.length) return;
    const timer = window.setTimeout(
      () => setLayout({ pieces, count: Math.min(current.count + LAYOUT_PIECES, pieces.length) }),
      0,
    );
    return () => window.clearTimeout(timer);
  }, [current, drawn, pieces]);

  return current.count;
}

/** A result's text as Markdown, prepared for display (`result_display_text`). The text is parsed
 *  once: pieces already drawn are kept while the page re-renders, and a long text fills in slices
 *  so the page stays usable meanwhile. The reader around it hears when the whole text is drawn. */
export function ResultBody({ text, title, moduleId }: { text: string; title?: string; moduleId?: string }) {
  const pieces = useMemo(() => markdown_pieces(result_display_text(text, title)), [text, title]);
  const drawn = useDrawnPieces(pieces);
  const laidOut = useLaidOutPieces(pieces, drawn);
  const complete = laidOut >= pieces.length;
  const bodyDrawn = useContext(ReaderBodyDrawn);
  const mounted = useRef(false);

  // The reader reads the text's headings when it mounts; a text finished later is announced.
  useEffect(() => {
    if (complete && mounted.current) bodyDrawn();
    mounted.current = true;
  }, [complete, pieces, bodyDrawn]);

  return (
    <div className={result_markdown_class(moduleId)} aria-busy={complete ? undefined : true}>
      {pieces.slice(0, drawn).map((piece, index) => (
        <Piece key={index} text={piece} deferred={index >= laidOut} />
      ))}
    </div>
  );
}
