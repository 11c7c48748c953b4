import {
  type FocusEvent,
  Fragment,
  type KeyboardEvent,
  type ReactElement,
  type RefObject,
  useMemo,
  useRef,
  useState,
} from "react";
import { SERVICE_ENTRIES } from "../limits";
import type { ListEntries } from "./list_keys";
import type { WindowRow } from "../window/item_window";
import { GAP_MARK, useItemWindow } from "../window/useItemWindow";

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

/** What the entries are: a bulleted or numbered list, a list of blocks, or the runs of one text (no
 *  list: its entries are drawn as they are given). */
export type EntriesKind = "ul" | "ol" | "div" | "text";

type Props = {
  as: EntriesKind;
  className?: string;
  /** Each entry's length in characters: the room it takes until it has been drawn. */
  lengths: readonly number[];
  /** Entry `index`: what the list's entry element holds (a list draws that element itself, with its
   *  place and the list's size, whether drawn or not); a text's run as one element. */
  entry: (index: number) => ReactElement;
  /** Entries drawn wherever they are. */
  kept?: readonly number[];
  /** Given the list's element. */
  box?: RefObject<HTMLElement | null>;
  /** A key pressed in the list, with its entries by number: focusing one draws it and focuses its
   *  first control, which brings it into view. */
  on_key?: (event: KeyboardEvent<HTMLElement>, entries: ListEntries) => void;
};

// What an entry's first control is.
const CONTROL = "button, input, select, textarea, a[href], [tabindex]";
const control_of = (entry: HTMLElement) => (entry.matches(CONTROL) ? entry : entry.querySelector<HTMLElement>(CONTROL));

/** A list of service entries of any number and length: a long one draws the entries near its view,
 *  the others' room kept in gaps (a numbered list numbers its entries itself). Each entry drawn tells
 *  assistive technology its place and the list's size, so the list reads as a whole. The entry that
 *  holds the focus stays drawn, so the keys go on from it. */
export function WindowedEntries({ as: kind, className, lengths, entry, kept, box, on_key }: Props) {
  const own = useRef<HTMLElement>(null);
  const list = box ?? own;
  const windowed = windows_list(lengths);
  const [focused, setFocused] = useState(-1);
  const always = useMemo(() => (focused >= 0 ? [...(kept ?? []), focused] : kept), [focused, kept]);
  // An entry's own text drawn in turns holds the view itself while it grows.
  const { rows, go_to } = useItemWindow(list, {
    lengths,
    estimate: SERVICE_ENTRIES.estimate,
    windowed,
    kept: always,
    in_turns: false,
    holds_itself: true,
  });
  const List = kind === "text" ? "div" : kind;
  const Row = kind === "ul" || kind === "ol" ? "li" : "div";
  const count = lengths.length;
  const drawn_entry = (item: number) =>
    kind === "text" ? (
      <Fragment key={item}>{entry(item)}</Fragment>
    ) : (
      <Row key={item} role={Row === "div" ? "listitem" : undefined} aria-setsize={count} aria-posinset={item + 1}>
        {entry(item)}
      </Row>
    );
  const focus_moved = (event: FocusEvent) => {
    const element = list.current;
    // On a blur, where the focus goes.
    const now = event.type === "blur" ? event.relatedTarget : event.target;
    setFocused(element && now instanceof Node && element.contains(now) ? entry_holding(element, rows, now) : -1);
  };
  const entries: ListEntries = {
    count,
    at: () => {
      const element = list.current;
      const active = document.activeElement;
      return element && active && element.contains(active) ? entry_holding(element, rows, active) : -1;
    },
    focus: (index) => go_to(index, (element) => control_of(element)?.focus()),
  };
  return (
    <List
      className={className}
      role={kind === "div" ? "list" : undefined}
      ref={(element: HTMLElement | null) => void (list.current = element)}
      style={windowed ? { overflowAnchor: "none" } : undefined}
      onFocus={windowed ? focus_moved : undefined}
      onBlur={windowed ? focus_moved : undefined}
      onKeyDown={on_key && ((event: KeyboardEvent<HTMLElement>) => on_key(event, entries))}
    >
      {rows.map((row) =>
        "item" in row ? (
          drawn_entry(row.item)
        ) : (
          <Row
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
