import { type FocusEvent, type KeyboardEvent, useCallback, useEffect, useRef, useState } from "react";
import { BACK_EVENT } from "./back_event";
import { type ListEntries, move_among } from "./lists/list_keys";

export type ListEnd = "first" | "last";

/** The entries of a list that draws all of them: its buttons. A list that draws only some of its
 *  entries gives its own (`useListWindow`). */
function button_entries(list: HTMLElement | null): ListEntries {
  const buttons = Array.from(list?.querySelectorAll("button") ?? []);
  return {
    count: buttons.length,
    at: () => buttons.indexOf(document.activeElement as HTMLButtonElement),
    focus: (index) => buttons[index]?.focus(),
  };
}

/** What every drop-down of option buttons does alike. Arrow keys, Home and End move the focus
 *  among the open list's buttons. Escape and the back action close the list and give the focus
 *  back to the trigger; a pointer outside or the focus leaving the control close it quietly. */
export function useChoiceList() {
  const [open, set_open] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);

  const close = useCallback(() => {
    set_open(false);
    trigger.current?.focus({ preventScroll: true });
  }, []);

  useEffect(() => {
    if (!open) return;
    const on_pointer = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) set_open(false);
    };
    const on_back = (event: Event) => {
      if (event.defaultPrevented) return;
      event.preventDefault();
      close();
    };
    document.addEventListener("pointerdown", on_pointer, true);
    window.addEventListener(BACK_EVENT, on_back, true);
    return () => {
      document.removeEventListener("pointerdown", on_pointer, true);
      window.removeEventListener(BACK_EVENT, on_back, true);
    };
  }, [open, close]);

  const focus_end = useCallback((end: ListEnd, entries: ListEntries = button_entries(list.current)) => {
    if (entries.count > 0) entries.focus(end === "first" ? 0 : entries.count - 1);
  }, []);

  const on_list_key = (event: KeyboardEvent, entries: ListEntries = button_entries(list.current)) =>
    move_among(event, entries);

  // Spread on the control's outer element.
  const root_props = {
    ref: root,
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key !== "Escape" || !open) return;
      event.preventDefault();
      event.stopPropagation();
      close();
    },
    onBlur: (event: FocusEvent) => {
      if (!root.current?.contains(event.relatedTarget as Node | null)) set_open(false);
    },
  };

  return { open, set_open, close, trigger, list, focus_end, on_list_key, root_props };
}
