import { memo, useCallback, useMemo, useRef } from "react";
import { html_tree_to_react } from "../markdown/html_to_react";
import { plain_run_tree } from "./plain_run_tree";
import { plain_runs, type TextRun } from "./plain_runs";
import { first_where } from "../first_where";
import { type DrawnRows, drawn_before, drawn_point } from "../selection/selection_points";
import { useSelectionCopy } from "../selection/useSelectionCopy";
import { WindowedEntries } from "../lists/WindowedEntries";

/** What marks a run: its number in `data-run`. */
const RUN = "data-run";

const PlainRun = memo(function PlainRun({ text, run, index }: { text: string; run: TextRun; index: number }) {
  return html_tree_to_react({ type: "root", children: [plain_run_tree(text, run, { dataRun: index })] }, {});
});

/** A plain text of any length and line shape, drawn exactly as it came (lines kept, blanks kept) in
 *  runs of lines, a long text only near the view. The runs where a selection starts and ends stay
 *  drawn, copying a selection within the text copies the text's own characters between them, drawn
 *  or not, and select-all in it selects the text alone (`useSelectionCopy`). */
export function PlainTextRuns({ text, className }: { text: string; className?: string }) {
  // The one walk of a whole text on the page's thread: its runs are cut here, in one go (some 40 to
  // 50 ms for 5 MiB), so that the window can hold the room of those not drawn.
  const runs = useMemo(() => plain_runs(text), [text]);
  const lengths = useMemo(() => runs.map((run) => run.end - run.start), [runs]);
  const box = useRef<HTMLElement>(null);
  const rows = useMemo(
    (): DrawnRows => ({
      mark: RUN,
      start: (run) => runs[run].start,
      end: text.length,
      item_at: (at) => Math.max(0, first_where(0, runs.length, (run) => runs[run].start > at) - 1),
      // A run draws its characters as they are.
      within: (holder, run, point) => runs[run].start + drawn_before(holder, point),
      place: (holder, run, at) => drawn_point(holder, at - runs[run].start),
    }),
    [runs, text.length],
  );
  const kept = useSelectionCopy(box, { text, rows, copies: true });

  const entry = useCallback((index: number) => <PlainRun text={text} run={runs[index]} index={index} />, [runs, text]);
  return <WindowedEntries as="text" className={className} lengths={lengths} entry={entry} kept={kept} box={box} />;
}
