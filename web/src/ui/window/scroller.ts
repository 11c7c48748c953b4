/** The element that scrolls `element`: its nearest ancestor that scrolls, else the document's. */
export function scroller_of(element: HTMLElement): HTMLElement {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (/^(auto|scroll|overlay)$/.test(getComputedStyle(parent).overflowY)) return parent;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

/** What `scroller` shows of `box`, in px from the box's top: the scroller's part inside the window. */
export function view_of(box: HTMLElement, scroller: HTMLElement): { top: number; height: number } {
  const page = scroller === document.scrollingElement;
  const shown = page ? { top: 0, bottom: window.innerHeight } : scroller.getBoundingClientRect();
  const top = Math.max(shown.top, 0);
  const bottom = Math.min(shown.bottom, window.innerHeight);
  return { top: top - box.getBoundingClientRect().top, height: Math.max(bottom - top, 0) };
}

/** What a scroll event of `scroller` is heard on. */
export const scroll_target = (scroller: HTMLElement): HTMLElement | Window =>
  scroller === document.scrollingElement ? window : scroller;

/** Where the pointer rests on the page (its y in the window), once it has moved; null off the page.
 *  With those who hear it move. */
const pointer = { y: null as number | null, followed: false, heard: new Set<() => void>() };

/** Hears `heard` whenever the pointer moves over the page, until the function given back is called. */
export function follow_pointer(heard: () => void): () => void {
  if (!pointer.followed) {
    pointer.followed = true;
    const moved = (event: PointerEvent) => {
      pointer.y = event.clientY;
      pointer.heard.forEach((hear) => hear());
    };
    window.addEventListener("pointermove", moved, { passive: true, capture: true });
    window.addEventListener("pointerdown", moved, { passive: true, capture: true });
    document.documentElement.addEventListener("pointerleave", () => void (pointer.y = null));
  }
  pointer.heard.add(heard);
  return () => void pointer.heard.delete(heard);
}

/** Whether `scroller` shows its very end, with somewhere to scroll from. */
export const shows_end = (scroller: HTMLElement) =>
  scroller.scrollHeight > scroller.clientHeight &&
  scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1;

/** The line whose place is held, in px below the screen's top (`view`, from `view_of`): the
 *  pointer where it rests on the page after `box`, so that a control after the items stays under it
 *  while they change; else the screen's bottom where `scroller` shows its very end (a member taken
 *  there by End stays there as the items near it are drawn and measured); else the screen's top. */
export function held_line(box: HTMLElement, scroller: HTMLElement, view: { top: number; height: number }): number {
  const y = pointer.y;
  const rect = box.getBoundingClientRect();
  const screen_top = rect.top + view.top;
  if (y !== null && y > rect.bottom && y < screen_top + view.height) return y - screen_top;
  return shows_end(scroller) ? view.height : 0;
}
