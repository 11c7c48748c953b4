/** How long one turn of drawing a long text may hold the page before it lets it paint and answer:
 *  well under two frames, so scrolling stays smooth. */
export const SLICE_BUDGET_MS = 24;
