/** A unit of text, or the room one takes, known by its length. */
export type Sized = { readonly length: number };

/** The height of a character of text until the first units drawn have been measured. */
export const FIRST_HEIGHT_PER_CHAR = 0.8;

/** The units' last known heights: measured once drawn, estimated from their length before. */
export type Heights = { units: readonly Sized[]; heights: number[]; measured: boolean[]; estimated: boolean };

export function first_heights(units: readonly Sized[]): Heights {
  return {
    units,
    heights: units.map((unit) => unit.length * FIRST_HEIGHT_PER_CHAR),
    measured: units.map(() => false),
    estimated: false,
  };
}

/** The units a text read again keeps from its last reading: those before the first whose length
 *  changed (a polled text that grows keeps all but its end). */
export function kept_units(last: readonly Sized[], units: readonly Sized[]): number {
  let kept = 0;
  while (kept < last.length && kept < units.length && last[kept].length === units[kept].length) kept += 1;
  return kept;
}

/** The heights of a text read again: those of the units it keeps as they were, the others estimated
 *  at the last reading's height per character, so that the page keeps its length and the reader
 *  their place while the new units are drawn and measured. */
export function carried_heights(last: Heights, units: readonly Sized[]): Heights {
  const next = first_heights(units);
  const kept = kept_units(last.units, units);
  // The same units again (the same text drawn anew) are measured again from the start.
  if (kept === units.length && kept === last.units.length) return next;
  for (let unit = 0; unit < kept; unit += 1) {
    next.heights[unit] = last.heights[unit];
    next.measured[unit] = last.measured[unit];
  }
  const chars = last.units.reduce((sum, unit) => sum + unit.length, 0);
  const height = last.heights.reduce((sum, unit) => sum + unit, 0);
  if (last.measured.some(Boolean) && chars > 0) {
    next.estimated = true;
    for (let unit = kept; unit < units.length; unit += 1) next.heights[unit] = (units[unit].length * height) / chars;
  }
  return next;
}

/** The drawn units whose box in `body` (whose children are the units) is not the height known. */
export function changed_heights(known: Heights, body: HTMLElement, drawn: ReadonlySet<number>): Map<number, number> {
  const changed = new Map<number, number>();
  for (const unit of drawn) {
    const box = body.children[unit];
    if (!box) continue;
    const height = box.getBoundingClientRect().height;
    if (height !== known.heights[unit]) changed.set(unit, height);
  }
  return changed;
}

/** Takes the `changed` heights as known and the drawn units as measured. */
export function take_measured(known: Heights, drawn: ReadonlySet<number>, changed: ReadonlyMap<number, number>): void {
  for (const [unit, height] of changed) known.heights[unit] = height;
  for (const unit of drawn) known.measured[unit] = true;
}

/** Estimates the units not drawn from the first ones measured, once: an estimate that changed later
 *  would move what the reader sees. True when the estimates changed. */
export function estimate_undrawn(
  known: Heights,
  drawn: ReadonlySet<number>,
  changed: ReadonlyMap<number, number>,
): boolean {
  if (known.estimated || changed.size === 0) return false;
  known.estimated = true;
  let chars = 0;
  let height = 0;
  for (const [unit, measured] of changed) {
    chars += known.units[unit].length;
    height += measured;
  }
  if (height <= 0 || drawn.size >= known.units.length) return false;
  const per_char = height / chars;
  known.units.forEach((unit, index) => {
    if (!drawn.has(index)) known.heights[index] = unit.length * per_char;
  });
  return true;
}
