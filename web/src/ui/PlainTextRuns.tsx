import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { html_tree_to_react } from "./markdown/html_to_react";
import { plain_run_tree } from "./plain_run_tree";
import { plain_runs, type TextRun } from "./plain_runs";
import { GAP_MARK } from "./window/useItemWindow";
import { WindowedEntries } from "./WindowedEntries";

/** What marks a run: its number in `data-run`. */
const RUN = "data-run";

const PlainRun = memo(function PlainRun({ text, run, index }: { text: string; run: TextRun; index: number }) {
  return html_tree_to_react({ type: "root", children: [plain_run_tree(text, run, { dataRun: index })] }, {});
});

/** The child of `box` that holds `node`, or null. */
function child_holding(box: HTMLElement, node: Node): Node | null {
  let child: Node | null = node;
  while (child && child.parentNode !== box) child = child.parentNode;
  return child;
}

/** Where in the text a point of a selection inside `box` falls. A point between runs falls where the
 *  next run starts, drawn or held in a gap. */
function text_offset(box: HTMLElement, runs: readonly TextRun[], end: number, node: Node, offset: number): number {
  const holder = node === box ? null : child_holding(box, node);
  const run = holder instanceof HTMLElement && holder.hasAttribute(RUN) ? holder : null;
  if (run) {
    const before = document.createRange();
    before.setStart(run, 0);
    before.setEnd(node, offset);
    return runs[Number(run.getAttribute(RUN))].start + before.toString().length;
  }
  // A point in a gap itself is where its first run starts.
  let next: Node | null = node === box ? (box.childNodes[offset] ?? null) : holder;
  for (; next; next = next.nextSibling) {
    const first = next instanceof HTMLElement ? (next.getAttribute(RUN) ?? next.getAttribute(GAP_MARK)) : null;
    if (first !== null) return runs[Number(first)].start;
  }
  return end;
}

/** The runs where the page's selection starts and ends, of those in `box`. */
function selected_runs(box: HTMLElement): number[] {
  const selection = document.getSelection();
  if (!selection || selection.rangeCount === 0) return [];
  return [selection.anchorNode, selection.focusNode].flatMap((node) => {
    const holder = node && box.contains(node) && node !== box ? child_holding(box, node) : null;
    return holder instanceof HTMLElement && holder.hasAttribute(RUN) ? [Number(holder.getAttribute(RUN))] : [];
  });
}

/** A plain text of any length and line shape, drawn exactly as it came (lines kept, blanks kept) in
 *  runs of lines, a long text only near the view. The runs where a selection starts and ends stay
 *  drawn, and copying a selection within the text copies the text's own characters between them,
 *  drawn or not. */
export function PlainTextRuns({ text, className }: { text: string; className?: string }) {
  // The one walk of a whole text on the page's thread: its runs are cut here, in one go (some 40 to
  // 50 ms for 5 MiB), so that the window can hold the room of those not drawn.
  const runs = useMemo(() => plain_runs(text), [text]);
  const lengths = useMemo(() => runs.map((run) => run.end - run.start), [runs]);
  const box = useRef<HTMLElement>(null);
  const [kept, setKept] = useState<readonly number[]>([]);

  useEffect(() => {
    const element = box.current;
    if (!element) return;
    const selected = () => {
      const now = selected_runs(element);
      setKept((last) => (last.length === now.length && last.every((run, at) => run === now[at]) ? last : now));
    };
    const copied = (event: ClipboardEvent) => {
      const selection = document.getSelection();
      const range = selection && selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
      if (!range || range.collapsed || !event.clipboardData) return;
      if (!element.contains(range.startContainer) || !element.contains(range.endContainer)) return;
      const from = text_offset(element, runs, text.length, range.startContainer, range.startOffset);
      const to = text_offset(element, runs, text.length, range.endContainer, range.endOffset);
      event.clipboardData.setData("text/plain", text.slice(from, to));
      event.preventDefault();
    };
    document.addEventListener("selectionchange", selected);
    document.addEventListener("copy", copied);
    return () => {
      document.removeEventListener("selectionchange", selected);
      document.removeEventListener("copy", copied);
    };
  }, [runs, text]);

  const entry = useCallback((index: number) => <PlainRun text={text} run={runs[index]} index={index} />, [runs, text]);
  return <WindowedEntries as="div" className={className} lengths={lengths} entry={entry} kept={kept} box={box} />;
}
