import { memo, useCallback, useContext, useEffect, useMemo, useRef, type ReactNode } from "react";
import { go_to_heading } from "../ui/PageSections";
import { ReaderChaptersSink } from "../ui/Reader";
import { result_display_text } from "../ui/result_display_text";
import { result_markdown_class } from "../ui/ResultMarkdown";
import { safe_markdown_elements } from "../ui/SafeMarkdown";
import { markdown_pieces } from "../ui/markdown_pieces";
import { piece_drawings } from "./piece_drawings";
import { usePieceWindow } from "./usePieceWindow";
import { useTextChapters } from "./useTextChapters";

/** A text longer than this keeps only the pieces near the screen drawn. */
const WINDOWED_FROM_CHARS = 50_000;

// Each piece is a box of its own, its blocks' margins inside (results.css), so that its height is
// the room it takes and a piece not drawn can hold that room with a box of the same height.
const Piece = memo(function Piece({ drawing }: { drawing: ReactNode }) {
  return <div className="cv-result-piece">{drawing}</div>;
});

const HeldPiece = memo(function HeldPiece({ height }: { height: number }) {
  return <div className="cv-result-piece cv-result-piece-held" style={{ height }} />;
});

/** A result's text as Markdown, prepared for display (`result_display_text`). A long text is drawn
 *  in pieces: the first screen at once, the rest in turns so the page stays usable meanwhile, and a
 *  very long one only near what the reader sees. Each piece is parsed once while the text is the
 *  same. The reader around it gets the text's chapters, read from the text. */
export function ResultBody({ text, title, moduleId }: { text: string; title?: string; moduleId?: string }) {
  const shown = useMemo(() => result_display_text(text, title), [text, title]);
  const pieces = useMemo(() => markdown_pieces(shown), [shown]);
  const drawing = useMemo(() => piece_drawings(pieces, (piece) => safe_markdown_elements(piece)), [pieces]);
  const windowed = pieces.length > 1 && shown.length > WINDOWED_FROM_CHARS;
  const body = useRef<HTMLDivElement>(null);
  const { drawn, height, busy, go_to_piece } = usePieceWindow(pieces, windowed, body);

  const chapters = useTextChapters(pieces);
  const labels = useMemo(() => chapters?.map((chapter) => chapter.label), [chapters]);
  const go_to = useCallback(
    (index: number, smooth: boolean) => {
      const chapter = chapters?.[index];
      if (!chapter) return;
      go_to_piece(chapter.piece, (piece) => {
        const heading = piece.querySelectorAll<HTMLElement>("h1, h2, h3")[chapter.nth];
        if (heading) go_to_heading(heading, smooth);
      });
    },
    [chapters, go_to_piece],
  );
  const publish = useContext(ReaderChaptersSink);
  useEffect(() => publish(labels ? { labels, go_to } : null), [publish, labels, go_to]);
  useEffect(() => () => publish(null), [publish]);

  // A text drawn whole shows the pieces drawn so far and nothing after them.
  const shown_pieces = windowed ? pieces.length : Math.max(...drawn) + 1;
  const classes = result_markdown_class(moduleId) + (pieces.length > 1 ? " cv-result-pieces" : "");
  return (
    <div className={classes} aria-busy={busy || undefined} ref={body}>
      {pieces
        .slice(0, shown_pieces)
        .map((_, index) =>
          drawn.has(index) ? (
            <Piece key={index} drawing={drawing(index)} />
          ) : (
            <HeldPiece key={index} height={height(index)} />
          ),
        )}
    </div>
  );
}
