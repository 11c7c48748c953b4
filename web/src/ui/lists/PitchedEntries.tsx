import { memo, type ReactElement } from "react";
import { ListRoom } from "./ListRoom";
import type { ListWindow } from "./useListWindow";

// An entry's list item takes the entry's place in the list's grid and lets its control fill it, as
// wide as the column however long its label.
const ITEM_LOOK = { display: "grid", gridTemplateColumns: "minmax(0, 1fr)", minWidth: 0 } as const;

type Props = Pick<ListWindow, "count" | "from" | "to" | "before" | "after"> & {
  /** Entry `index`'s control, its number in `data-entry`. */
  entry: (index: number) => ReactElement;
};

/** The drawn entries of a fixed-pitch list (`useListWindow`, spread here) between the room of those
 *  not drawn, each in a list item that tells its place and the list's size, drawn or not. The list's
 *  element has the list role. */
export const PitchedEntries = memo(function PitchedEntries({ count, from, to, before, after, entry }: Props) {
  const items: ReactElement[] = [];
  for (let index = from; index < to; index += 1) {
    items.push(
      <div key={index} role="listitem" aria-setsize={count} aria-posinset={index + 1} style={ITEM_LOOK}>
        {entry(index)}
      </div>,
    );
  }
  return (
    <>
      <ListRoom height={before} />
      {items}
      <ListRoom height={after} />
    </>
  );
});
