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
