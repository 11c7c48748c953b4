import { memo, useCallback, useEffect, useMemo, useRef, type ReactNode } from "react";
import type { Components } from "react-markdown";
import { TEXT_UNITS } from "../limits";
import { estimated } from "../window/item_window";
import { GAP_MARK, useItemWindow } from "../window/useItemWindow";
import { MarkdownUnit, safe_components } from "./MarkdownUnit";
import { useChapterJumps } from "./useChapterJumps";
import { useMarkdownText } from "./useMarkdownText";
import type { SeenIn } from "../window/useSeenIn";
import { useSelectionCopy } from "../selection/useSelectionCopy";
import { placed_texts } from "../selection/drawn_places";
import type { Cut } from "./document_model";
import { listed_sources, unit_rows } from "./selection_in_unit";
import { unit_keys, unit_lengths, useShownReading } from "./useShownReading";

/** What marks a drawn unit's box (or the room of one whose piece is not read yet): its number. */
const UNIT = "data-unit";

// Each unit is a box of its own, its blocks' margins inside (results.css), so that its height is
// the room it takes and a gap can hold the room of units not drawn.
const UnitRoom = memo(function UnitRoom({ height, first, unit }: { height: number; first?: number; unit?: number }) {
  return (
    <div className="cv-result-unit cv-result-unit-held" style={{ height }} {...{ [GAP_MARK]: first, [UNIT]: unit }} />
  );
});

/** Where a drawn block begins in the text: its first text's place, as a text drawn near the view
 *  tells it. The reader's block is held by it through a corrected drawing and any width. */
const block_start = (block: Element) => placed_texts(block).next().value?.at ?? null;

// Until a text is cut, nothing of it is drawn to select.
const NOT_CUT: Cut = { pieces: [0, 0], units: [0, 0] };

/** The pieces the view asks for, nearest first: while a new reading is awaited, those of its units
 *  where the reader will be and that hold the selection (`awaited_piece`); else those of the units
 *  drawn, a chapter jump's first. */
function wanted_pieces(
  awaited: readonly number[] | null,
  awaited_piece: (unit: number) => number,
  drawn: readonly number[],
  jump: number | null,
  piece_of: (unit: number) => number,
) {
  const pieces: number[] = [];
  if (awaited) {
    for (const unit of awaited) pieces.push(awaited_piece(unit));
  } else {
    if (jump !== null) pieces.push(piece_of(jump));
    for (const unit of drawn) pieces.push(piece_of(unit));
  }
  return [...new Set(pieces)];
}

/** A Markdown text drawn a unit at a time (`useMarkdownText` reads it away from the page): the first
 *  screen at once, the rest in turns so the page stays usable meanwhile, and with `windowed` a long
 *  one only near what the reader sees. A new reading of a changed text (a polled result) is drawn
 *  once the units where the reader is are read (`useShownReading`), and the line the reader reads is
 *  held in place. With `chapters`, the reader around it gets the text's chapters. `on_drawn` hears
 *  when all of a text not windowed is drawn. */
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
  const body = useRef<HTMLDivElement>(null);
  const seen_in = useRef<SeenIn>(null);
  const selected = useRef<readonly number[]>([]);
  const { shown, awaited, edit } = useShownReading(read, seen_in, selected);
  const { text: drawn_text, stale, cut, first, drawing, piece_of } = shown;
  const lengths = useMemo(() => unit_lengths(cut), [cut]);
  const keys = useMemo(() => unit_keys(drawn_text, cut), [cut, drawn_text]);
  const windowed = may_window && lengths.length > 1 && drawn_text.length > TEXT_UNITS.from_chars;
  // A selection is the text's, at every size: the units holding its ends stay drawn, a copy takes the
  // text's characters between them, and a poll moves it with its characters. Only a view that never
  // windows (the print snapshot) copies what is drawn; a copy over notes not drawn takes them from
  // their units' reading.
  const rows = useMemo(
    () =>
      unit_rows(drawn_text, cut ?? NOT_CUT, UNIT, (unit) => listed_sources(drawn_text, drawing(piece_of(unit)), unit)),
    [cut, drawn_text, drawing, piece_of],
  );
  const kept = useSelectionCopy(body, { text: drawn_text, rows, copies: may_window });
  selected.current = kept;
  const {
    rows: drawn_rows,
    drawn,
    busy,
    go_to,
    seen_in: seen,
  } = useItemWindow(body, {
    lengths,
    keys,
    edit,
    estimate: TEXT_UNITS.estimate,
    windowed,
    kept,
    block_place: block_start,
  });
  seen_in.current = seen;

  // A text of one unit is drawn in the body itself, without a box of its own.
  const single = lengths.length === 1;
  const heading_box = useCallback((element: HTMLElement) => (single ? body.current : element), [single]);
  const jump = useChapterJumps(shown, with_chapters, heading_box, go_to);
  const awaited_piece = read.piece_of;
  const wanted = useMemo(
    () => wanted_pieces(awaited, awaited_piece, drawn, jump, piece_of),
    [awaited, awaited_piece, drawn, jump, piece_of],
  );
  const want = read.want;
  useEffect(() => want(wanted), [want, wanted]);

  const all_shown = windowed || drawn.at(-1) === lengths.length - 1;
  const unread = !cut || first || stale || awaited !== null || drawn.some((unit) => !drawing(piece_of(unit)));
  const done = !busy && !unread && all_shown;
  useEffect(() => {
    if (done) on_drawn?.();
  }, [done, on_drawn]);
  const classes = className + (lengths.length > 1 ? " cv-result-units" : "");
  // A press in the text focuses its box, which the scrolling keys go on from: the engines scroll from
  // the element pressed in, and a poll or the window may take that element off the page.
  return (
    <div
      className={classes}
      aria-busy={!done || undefined}
      ref={body}
      tabIndex={may_window ? -1 : undefined}
      {...{ [UNIT]: single && may_window ? 0 : undefined }}
    >
      {cut && single && drawing(0) ? (
        <MarkdownUnit
          text={drawn_text}
          cut={cut}
          unit={0}
          blocks={drawing(0)!}
          drawn={drawn_with}
          placed={may_window}
        />
      ) : cut && lengths.length > 1 ? (
        drawn_rows.map((row): ReactNode => {
          if ("gap" in row) return <UnitRoom key={"gap:" + row.gap[0]} height={row.height} first={row.gap[0]} />;
          const blocks = drawing(piece_of(row.item));
          // A unit whose piece is not read yet (a new reading's, drawn again) holds the room the window
          // knows it takes: its height when last drawn, so that nothing after it moves.
          return blocks ? (
            <div key={row.item} className="cv-result-unit" {...{ [UNIT]: row.item }}>
              <MarkdownUnit
                text={drawn_text}
                cut={cut}
                unit={row.item}
                blocks={blocks}
                before={row.item > 0 ? drawing(piece_of(row.item - 1)) : undefined}
                drawn={drawn_with}
                placed={may_window}
              />
            </div>
          ) : (
            <UnitRoom key={row.item} height={row.height} unit={row.item} />
          );
        })
      ) : cut ? null : (
        // Until its reading comes, the text holds the room it is estimated to take, so that what is
        // around it does not move when it is drawn.
        <UnitRoom height={estimated(TEXT_UNITS.estimate, text.length)} />
      )}
    </div>
  );
}
