/** What marks a gap among the rows, with the first item it holds. */
export const GAP_MARK = "data-gap";

/** The drawn items' elements among `box`'s rows, in the order they are drawn. */
export const drawn_elements = (box: HTMLElement) => [...box.children].filter((child) => !child.hasAttribute(GAP_MARK));

/** Takes the height of every drawn item of `box` (in the order of `drawn`) as its pitch: its height
 *  and the space after it, as seen where the next item is drawn right after it. Gives that space. */
export function measure(box: HTMLElement, drawn: readonly number[], measured: Float64Array, spacing: number): number {
  const elements = drawn_elements(box);
  const boxes = elements.map((element) => element.getBoundingClientRect());
  let seen = spacing;
  drawn.forEach((item, at) => {
    const own = boxes[at];
    const next = boxes[at + 1];
    if (!own) return;
    if (next && drawn[at + 1] === item + 1 && elements[at].nextElementSibling === elements[at + 1]) {
      seen = Math.max(next.top - own.bottom, 0);
    }
    measured[item] = own.height + seen;
  });
  return seen;
}
