import { act } from "@testing-library/react";
import { vi } from "vitest";

/** Lays long lists out the way the engine would: an element matching `list` shows `view` px of its
 *  entries, each (`[data-entry]`) `row` px high; its columns and gap are those of its style. */
export function lay_out_lists(list: string, view: number, row: number): void {
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.matches(list) ? view : 0;
  });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
    const height = this.hasAttribute("data-entry") ? row : 0;
    return { top: 0, bottom: height, height, left: 0, right: 0, width: 0, x: 0, y: 0 } as DOMRect;
  });
}

/** Scrolls `element` to `top`, as the reader would. */
export function scroll_list(element: HTMLElement, top: number): void {
  act(() => {
    element.scrollTop = top;
    element.dispatchEvent(new Event("scroll"));
  });
}

/** The numbers of the entries drawn in `list`. */
export const drawn_entries = (list: Element): number[] =>
  Array.from(list.querySelectorAll<HTMLElement>("[data-entry]"), (entry) => Number(entry.dataset.entry));
