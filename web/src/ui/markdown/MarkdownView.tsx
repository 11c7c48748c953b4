import { memo, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { Components } from "react-markdown";
import { go_to_heading } from "../PageSections";
import { ReaderChaptersSink } from "../Reader";
import { TEXT_UNITS } from "../limits";
import { estimated, type ItemRange } from "../window/item_window";
import { GAP_MARK, useItemWindow } from "../window/useItemWindow";
import { MarkdownUnit, safe_components } from "./MarkdownUnit";
import type { Cut } from "./document_model";
import { type MarkdownText, useMarkdownText } from "./useMarkdownText";

// Each unit is a box of its own, its blocks' margins inside (results.css), so that its height is
// the room it takes and a gap can hold the room of units not drawn.
const HeldUnits = memo(function HeldUnits({ height, first }: { height: number; first?: number }) {
  return <div className="cv-result-unit cv-result-unit-held" style={{ height }} {...{ [GAP_MARK]: first }} />;
});

type Jump = { unit: number; nth: number; smooth: boolean };

/** Each unit's length: the room it takes until it is drawn. */
const unit_lengths = (cut: Cut | null) => (cut ? cut.units.slice(1).map((end, unit) => end - cut.units[unit]) : []);

/** Each unit's own text: a unit the next reading keeps keeps its height and the reader's place. */
const unit_keys = (text: string, cut: Cut | null) =>
  cut ? cut.units.slice(1).map((end, unit) => text.slice(cut.units[unit], end)) : [];

const drawable = (reading: MarkdownText, [from, to]: ItemRange) => {
  for (let unit = from; unit < to; unit += 1) if (!reading.drawing(reading.piece_of(unit))) return false;
  return true;
};

/** A Markdown text drawn a unit at a time (`useMarkdownText` reads it away from the page): the first
 *  screen at once, the rest in turns so the page stays usable meanwhile, and with `windowed` a long
 *  one only near what the reader sees. A new reading of a changed text (a polled result) is drawn
 *  once the units where the reader is are read, the last one's drawing standing until then, and the
 *  reader's place is held to the line. With `chapters`, the reader around it gets the text's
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
  const drawn_with = useMemo(() => safe_components(elements), [elements]);

  // The reading on screen: the newest once the units where the reader is are read.
  const last_shown = useRef(read);
  const body = useRef<HTMLDivElement>(null);
  const window_of = useRef<(keys: readonly unknown[], lengths: readonly number[]) => ItemRange>(null);
  const old_cut = last_shown.current.cut;
  const waiting = useMemo(
    () =>
      read.cut !== old_cut && old_cut && window_of.current
        ? window_of.current(unit_keys(read.text, read.cut), unit_lengths(read.cut))
        : null,
    [old_cut, read.cut, read.text],
  );
  const shown = !waiting || drawable(read, waiting) ? read : last_shown.current;
  last_shown.current = shown;
  const { text: drawn_text, stale, cut, first, drawing, piece_of, chapters } = shown;
  const lengths = useMemo(() => unit_lengths(cut), [cut]);
  const keys = useMemo(() => unit_keys(drawn_text, cut), [cut, drawn_text]);
  const windowed = may_window && lengths.length > 1 && drawn_text.length > TEXT_UNITS.from_chars;
  const { rows, drawn, busy, go_to, seen_in } = useItemWindow(body, {
    lengths,
    keys,
    estimate: TEXT_UNITS.estimate,
    windowed,
  });
  window_of.current = seen_in;
  const held = shown !== read;

  // The pieces of the units drawn, nearest first, and the piece a chapter jump waits for; while a
  // new reading waits, the pieces where the reader is.
  const [jump, setJump] = useState<Jump | null>(null);
  const next_piece_of = read.piece_of;
  const wanted = useMemo(() => {
    if (held && waiting) {
      const pieces: number[] = [];
      for (let unit = waiting[0]; unit < waiting[1]; unit += 1) pieces.push(next_piece_of(unit));
      return [...new Set(pieces)];
    }
    const pieces = drawn.map(piece_of);
    if (jump) pieces.unshift(piece_of(jump.unit));
    return [...new Set(pieces)];
  }, [drawn, held, jump, next_piece_of, piece_of, waiting]);
  const want = read.want;
  useEffect(() => want(wanted), [want, wanted]);

  const go = useCallback(
    ({ unit, nth, smooth }: Jump) =>
      go_to(unit, (element) => {
        // A text of one unit is drawn in the body itself, without a box of its own.
        const box = lengths.length > 1 ? element : body.current;
        const heading = box?.querySelectorAll<HTMLElement>("h1, h2, h3")[nth];
        if (heading) go_to_heading(heading, smooth);
      }),
    [go_to, lengths.length],
  );
  // A jump to a chapter whose piece is not read yet waits for it.
  useEffect(() => {
    if (jump && drawing(piece_of(jump.unit))) {
      setJump(null);
      go(jump);
    }
  }, [drawing, go, jump, piece_of]);

  const labels = useMemo(() => chapters?.map((chapter) => chapter.label), [chapters]);
  const go_to_chapter = useCallback(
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
    if (with_chapters) publish(labels ? { labels, go_to: go_to_chapter } : null);
  }, [publish, labels, go_to_chapter, with_chapters]);
  useEffect(() => () => (with_chapters ? publish(null) : undefined), [publish, with_chapters]);

  const all_shown = windowed || drawn.at(-1) === lengths.length - 1;
  const unread = !cut || first || stale || held || drawn.some((unit) => !drawing(piece_of(unit)));
  const done = !busy && !unread && all_shown;
  useEffect(() => {
    if (done) on_drawn?.();
  }, [done, on_drawn]);
  const classes = className + (lengths.length > 1 ? " cv-result-units" : "");
  return (
    <div className={classes} aria-busy={!done || undefined} ref={body}>
      {cut && lengths.length === 1 && drawing(0) ? (
        <MarkdownUnit text={drawn_text} cut={cut} unit={0} blocks={drawing(0)!} drawn={drawn_with} />
      ) : cut && lengths.length > 1 ? (
        rows.map((row): ReactNode => {
          if ("gap" in row) return <HeldUnits key={"gap:" + row.gap[0]} height={row.height} first={row.gap[0]} />;
          const blocks = drawing(piece_of(row.item));
          // A unit whose piece is not read yet holds its room until it is.
          return blocks ? (
            <div key={row.item} className="cv-result-unit">
              <MarkdownUnit text={drawn_text} cut={cut} unit={row.item} blocks={blocks} drawn={drawn_with} />
            </div>
          ) : (
            <HeldUnits key={row.item} height={estimated(TEXT_UNITS.estimate, lengths[row.item])} />
          );
        })
      ) : cut ? null : (
        // Until its reading comes, the text holds the room it is estimated to take, so that what is
        // around it does not move when it is drawn.
        <HeldUnits height={estimated(TEXT_UNITS.estimate, text.length)} />
      )}
    </div>
  );
}
