/** The first index of `[from, to)` at which `holds` is true, or `to` where it is true nowhere, for a
 *  `holds` that is false and then true along the range (a search by halves). */
export function first_where(from: number, to: number, holds: (index: number) => boolean): number {
  let low = from;
  let high = to;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (holds(middle)) high = middle;
    else low = middle + 1;
  }
  return low;
}
