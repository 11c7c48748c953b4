import { type FocusEvent, Fragment, type ReactElement, type RefObject, useMemo, useRef, useState } from "react";
import { SERVICE_ENTRIES } from "./limits";
import type { WindowRow } from "./window/item_window";
import { GAP_MARK, useItemWindow } from "./window/useItemWindow";

// A gap takes none of the look of the entries around it.
const GAP_LOOK = { padding: 0, margin: 0, border: 0, listStyle: "none" } as const;

const total = (lengths: readonly number[]) => lengths.reduce((sum, length) => sum + length, 0);

/** Whether a list of entries of these lengths is drawn near its view only. */
export const windows_list = (lengths: readonly number[]) =>
  lengths.length > 1 && (lengths.length > SERVICE_ENTRIES.from_items || total(lengths) > SERVICE_ENTRIES.from_chars);

/** The entry of `rows`, drawn in `list`, that holds `target`, or -1. */
function entry_holding(list: HTMLElement, rows: readonly WindowRow[], target: Node): number {
  let child: Node | null = target;
  while (child && child.parentNode !== list) child = child.parentNode;
  const drawn = [...list.children];
  const at = drawn.indexOf(child as Element);
  const row = at >= 0 && drawn.length === rows.length ? rows[at] : undefined;
  return row && "item" in row ? row.item : -1;
}

type Props = {
  as: "ul" | "ol" | "div";
  className?: string;
  /** Each entry's length in characters: the room it takes until it has been drawn. */
  lengths: readonly number[];
  /** Entry `index`, as one element (an `li` in a list), keyed or not. */
  entry: (index: number) => ReactElement;
  /** Entries drawn wherever they are. */
  kept?: readonly number[];
  /** Given the list's element. */
  box?: RefObject<HTMLElement | null>;
};

/** A list of service entries of any number and length: a long one draws the entries near its view,
 *  the others held as room (a numbered list numbers its entries itself). The entry that holds the
 *  focus stays drawn, so the keys go on from it. */
export function WindowedEntries({ as: List, className, lengths, entry, kept, box }: Props) {
  const own = useRef<HTMLElement>(null);
  const list = box ?? own;
  const windowed = windows_list(lengths);
  const [focused, setFocused] = useState(-1);
  const held = useMemo(() => (focused >= 0 ? [...(kept ?? []), focused] : kept), [focused, kept]);
  // An entry's own text drawn in turns holds the view itself while it grows.
  const { rows } = useItemWindow(list, {
    lengths,
    estimate: SERVICE_ENTRIES.estimate,
    windowed,
    kept: held,
    in_turns: false,
    holds_itself: true,
  });
  const Gap = List === "div" ? "div" : "li";
  const focus_moved = (event: FocusEvent) => {
    const element = list.current;
    // On a blur, where the focus goes.
    const now = event.type === "blur" ? event.relatedTarget : event.target;
    setFocused(element && now instanceof Node && element.contains(now) ? entry_holding(element, rows, now) : -1);
  };
  return (
    <List
      className={className}
      ref={(element: HTMLElement | null) => void (list.current = element)}
      style={windowed ? { overflowAnchor: "none" } : undefined}
      onFocus={windowed ? focus_moved : undefined}
      onBlur={windowed ? focus_moved : undefined}
    >
      {rows.map((row) =>
        "item" in row ? (
          <Fragment key={row.item}>{entry(row.item)}</Fragment>
        ) : (
          <Gap
            key={"gap:" + row.gap[0]}
            aria-hidden="true"
            {...{ [GAP_MARK]: row.gap[0] }}
            style={{ ...GAP_LOOK, height: row.height }}
          />
        ),
      )}
    </List>
  );
}
