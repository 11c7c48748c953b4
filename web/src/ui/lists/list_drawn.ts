import type { Dispatch, RefObject, SetStateAction } from "react";
import type { ListLayout } from "./list_window";
import type { ItemRange } from "../window/item_window";

// What the parts of a fixed-pitch list's window (`useListWindow`) share.

/** Which entries are drawn. */
export type Drawn = {
  /** The list this was drawn for: its length while windowed, else -1. */
  list: number;
  range: ItemRange;
  /** Drawn with the measured layout, the rows not drawn held as room. */
  measured: boolean;
};

/** What the window keeps between drawings. */
export type ListMarks = {
  layout: RefObject<ListLayout | null>;
  /** The entry to bring into view once the room around it is drawn. */
  view: RefObject<number | null>;
  /** The entry to focus once drawn. */
  focusing: RefObject<number | null>;
  /** The entry that had the focus when the list took it. */
  left: RefObject<number>;
};

/** The list's element, the number of its entries and what draws them. */
export type ListDrawing = {
  list: RefObject<HTMLElement | null>;
  count: number;
  marks: ListMarks;
  setDrawn: Dispatch<SetStateAction<Drawn>>;
};
