import { memo, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Components } from "react-markdown";
import { go_to_heading } from "../PageSections";
import { ReaderChaptersSink } from "../Reader";
import { MarkdownUnit, safe_components } from "./MarkdownUnit";
import { useMarkdownText } from "./useMarkdownText";
import { FIRST_HEIGHT_PER_CHAR } from "./unit_heights";
import { useUnitWindow } from "./useUnitWindow";

/** A text longer than this keeps only the units near the screen drawn. */
const WINDOWED_FROM_CHARS = 50_000;

// Each unit is a box of its own, its blocks' margins inside (results.css), so that its height is
// the room it takes and a unit not drawn can hold that room with a box of the same height.
const HeldPiece = memo(function HeldPiece({ height }: { height: number }) {
  return <div className="cv-result-piece cv-result-piece-held" style={{ height }} />;
});

type Jump = { unit: number; nth: number; smooth: boolean };

/** A Markdown text drawn a unit at a time (`useMarkdownText` reads it away from the page): the first
 *  screen at once, the rest in turns so the page stays usable meanwhile, and with `windowed` a long
 *  one only near what the reader sees. With `chapters`, the reader around it gets the text's
 *  chapters. `on_drawn` hears when all of a text not windowed is drawn. */
export function MarkdownView({
  text,
  className,
  elements,
  windowed: may_window = true,
  chapters: with_chapters = false,
  on_drawn,
}: {
  text: string;
  className: string;
  elements?: Components;
  windowed?: boolean;
  chapters?: boolean;
  on_drawn?: () => void;
}) {
  const read = useMarkdownText(text, with_chapters);
  const { text: drawn_text, stale, cut, first, drawing, piece_of, want, chapters, revision } = read;
  const drawn_with = useMemo(() => safe_components(elements), [elements]);
  // The units' lengths: the room each takes until it is drawn.
  const units = useMemo(
    () => (cut ? cut.units.slice(1).map((end, unit) => ({ length: end - cut.units[unit] })) : []),
    [cut],
  );
  const windowed = may_window && units.length > 1 && drawn_text.length > WINDOWED_FROM_CHARS;
  const body = useRef<HTMLDivElement>(null);
  const { drawn, height, busy, go_to_unit } = useUnitWindow(units, windowed, body, revision);

  // The pieces of the units drawn, nearest first, and the piece a chapter jump waits for.
  const [jump, setJump] = useState<Jump | null>(null);
  const wanted = useMemo(() => {
    const pieces = [...drawn].filter((unit) => unit < units.length).map(piece_of);
    if (jump) pieces.unshift(piece_of(jump.unit));
    return [...new Set(pieces)];
  }, [drawn, jump, piece_of, units.length]);
  useEffect(() => want(wanted), [want, wanted]);

  const go = useCallback(
    ({ unit, nth, smooth }: Jump) =>
      go_to_unit(unit, (element) => {
        // A text of one unit is drawn in the body itself, without a box of its own.
        const box = units.length > 1 ? element : body.current;
        const heading = box?.querySelectorAll<HTMLElement>("h1, h2, h3")[nth];
        if (heading) go_to_heading(heading, smooth);
      }),
    [go_to_unit, units.length],
  );
  // A jump to a chapter whose piece is not read yet waits for it.
  useEffect(() => {
    if (jump && drawing(piece_of(jump.unit))) {
      setJump(null);
      go(jump);
    }
  }, [drawing, go, jump, piece_of]);

  const labels = useMemo(() => chapters?.map((chapter) => chapter.label), [chapters]);
  const go_to = useCallback(
    (index: number, smooth: boolean) => {
      const chapter = chapters?.[index];
      if (!chapter) return;
      const target = { unit: chapter.unit, nth: chapter.nth, smooth };
      if (drawing(piece_of(chapter.unit))) go(target);
      else setJump(target);
    },
    [chapters, drawing, go, piece_of],
  );
  const publish = useContext(ReaderChaptersSink);
  useEffect(() => {
    if (with_chapters) publish(labels ? { labels, go_to } : null);
  }, [publish, labels, go_to, with_chapters]);
  useEffect(() => () => (with_chapters ? publish(null) : undefined), [publish, with_chapters]);

  // A text drawn whole shows the units drawn so far and nothing after them.
  const shown_units = windowed ? units.length : Math.min(units.length, Math.max(...drawn) + 1);
  const unread = !cut || first || stale || [...drawn].some((unit) => unit < units.length && !drawing(piece_of(unit)));
  const done = !busy && !unread && shown_units === units.length;
  useEffect(() => {
    if (done) on_drawn?.();
  }, [done, on_drawn]);
  const classes = className + (units.length > 1 ? " cv-result-pieces" : "");
  return (
    <div className={classes} aria-busy={!done || undefined} ref={body}>
      {cut && units.length === 1 && drawing(0) ? (
        <MarkdownUnit text={drawn_text} cut={cut} unit={0} blocks={drawing(0)!} drawn={drawn_with} />
      ) : cut && units.length > 1 ? (
        units.slice(0, shown_units).map((_, unit): ReactNode => {
          const blocks = drawn.has(unit) ? drawing(piece_of(unit)) : undefined;
          return blocks ? (
            <div key={unit} className="cv-result-piece">
              <MarkdownUnit text={drawn_text} cut={cut} unit={unit} blocks={blocks} drawn={drawn_with} />
            </div>
          ) : (
            <HeldPiece key={unit} height={height(unit)} />
          );
        })
      ) : cut ? null : (
        // Until its reading comes, the text holds the room it is estimated to take, so that what is
        // around it does not move when it is drawn.
        <HeldPiece height={text.length * FIRST_HEIGHT_PER_CHAR} />
      )}
    </div>
  );
}
