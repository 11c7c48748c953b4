import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { drawing_left, next_drawn, unit_offsets, unit_window, scroll_correction, type UnitWindow } from "./unit_window";
import {
  carried_heights,
  changed_heights,
  estimate_undrawn,
  first_heights,
  kept_units,
  take_measured,
  type Heights,
  type Sized,
} from "./unit_heights";
import { SLICE_BUDGET_MS } from "./slice_budget";

/** Text drawn at once: more than a screen holds, so the reader sees the start straight away, and an
 *  ordinary result whole. */
const FIRST_SCREEN_CHARS = 12_000;
/** The drawing speed assumed until a turn has been measured. */
const FIRST_CHARS_PER_MS = 80;
/** A turn never draws more than this, however fast the last one went. */
const MOST_SLICE_CHARS = 12_000;
/** How long after the last scroll the reader is taken to be still scrolling. */
const SCROLLING_MS = 150;
/** Frames without scrolling after which a jump to a chapter is over. */
const STILL_FRAMES = 6;
/** A jump is taken as over after this long, however it scrolls. */
const LONGEST_JUMP_MS = 2_000;

type Drawing = {
  units: readonly Sized[];
  drawn: ReadonlySet<number>;
  /** Units near the reader not drawn yet. */
  busy: boolean;
  /** The last turn, to measure the drawing speed. */
  started: number;
  chars: number;
};

type Jump = { unit: number; then: (unit: HTMLElement) => void; settling: boolean };

function first_drawing(units: readonly Sized[]): Drawing {
  const drawn = new Set<number>();
  let taken = 0;
  for (
    let unit = 0;
    unit < units.length && (unit === 0 || taken + units[unit].length <= FIRST_SCREEN_CHARS);
    unit += 1
  ) {
    drawn.add(unit);
    taken += units[unit].length;
  }
  return { units, drawn, busy: drawn.size < units.length, started: 0, chars: 0 };
}

// What a text read again draws at first: what it drew of the units it keeps, else its first screen.
function carried_drawing(last: Drawing, units: readonly Sized[]): Drawing {
  const kept = kept_units(last.units, units);
  const drawn = new Set([...last.drawn].filter((unit) => unit < kept));
  return drawn.size > 0 ? { units, drawn, busy: true, started: 0, chars: 0 } : first_drawing(units);
}

/** The element that scrolls `element`: its nearest ancestor that scrolls, else the document's. */
function scroller_of(element: HTMLElement): HTMLElement {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (/^(auto|scroll|overlay)$/.test(getComputedStyle(parent).overflowY)) return parent;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

export type UnitWindowState = {
  drawn: ReadonlySet<number>;
  /** The height to keep for a unit not drawn. */
  height: (unit: number) => number;
  busy: boolean;
  /** Draws `unit` (kept while the reader is taken to it) and then runs `then` on its element. */
  go_to_unit: (unit: number, then: (unit: HTMLElement) => void) => void;
};

/** Which of `units` are drawn in `body` (whose children are the units, drawn or held by a box of
 *  their height): the first screen at once, then in turns that each hold the page for about
 *  `SLICE_BUDGET_MS`. A `windowed` text keeps only the units near the screen drawn and holds the
 *  first line the reader sees in place while units above it take their measured heights; any other
 *  text is drawn whole, in order. */
export function useUnitWindow(
  units: readonly Sized[],
  windowed: boolean,
  body: RefObject<HTMLElement | null>,
  /** Changes when a drawn unit's content changes: its height is measured again. */
  revision = 0,
): UnitWindowState {
  const [drawing, setDrawing] = useState(() => first_drawing(units));
  const current = drawing.units === units ? drawing : carried_drawing(drawing, units);
  if (current !== drawing) setDrawing(current);

  const sizes = useRef<Heights>(first_heights(units));
  if (sizes.current.units !== units) sizes.current = carried_heights(sizes.current, units);
  const view = useRef<UnitWindow>({ visible: [0, 0], wanted: [0, units.length], kept: [0, units.length] });
  const speed = useRef(FIRST_CHARS_PER_MS);
  const jump = useRef<Jump | null>(null);
  const turn = useRef(0);
  const after_scrolling = useRef(0);
  const frame = useRef(0);
  const scrolled_at = useRef(-Infinity);
  const drawn_now = useRef(current.drawn);
  drawn_now.current = current.drawn;

  const scroller = useCallback(() => (body.current ? scroller_of(body.current) : null), [body]);

  // Where the screen is in the text, from the body's place under the scroller's top.
  const screen = useCallback(() => {
    const element = scroller();
    if (!body.current || !element) return null;
    const page = element === document.scrollingElement;
    const top = page ? 0 : element.getBoundingClientRect().top;
    return {
      element,
      top: top - body.current.getBoundingClientRect().top,
      height: page ? window.innerHeight : element.clientHeight,
    };
  }, [body, scroller]);

  const look = useCallback(() => {
    if (!windowed) {
      view.current = { visible: [0, units.length], wanted: [0, units.length], kept: [0, units.length] };
      return;
    }
    const seen = screen();
    if (seen) view.current = unit_window(unit_offsets(sizes.current.heights), seen.top, seen.height);
  }, [units, screen, windowed]);

  const lengths = useMemo(() => units.map((unit) => unit.length), [units]);
  const take_turn = useCallback(() => {
    const take = () => {
      window.clearTimeout(turn.current);
      turn.current = window.setTimeout(draw, 0);
    };
    const draw = () => {
      if (jump.current) return;
      // While the reader scrolls, a unit above the screen that was never measured waits: its
      // height would change above the screen, and moving the screen back stops the scroll. It is
      // drawn once the scrolling has stopped.
      const since = performance.now() - scrolled_at.current;
      const scrolling = since < SCROLLING_MS;
      if (scrolling) {
        window.clearTimeout(after_scrolling.current);
        after_scrolling.current = window.setTimeout(take, SCROLLING_MS - since);
      }
      setDrawing((last) => {
        if (last.units !== units) return last;
        const chars = Math.min(speed.current * SLICE_BUDGET_MS, MOST_SLICE_CHARS);
        const known = sizes.current.measured;
        const held = (unit: number) => scrolling && unit < view.current.visible[0] && !known[unit];
        const drawn = next_drawn(last.drawn, view.current, lengths, chars, held);
        const busy = drawing_left(drawn, view.current);
        if (drawn === last.drawn && busy === last.busy) return last;
        const taken = [...drawn].filter((unit) => !last.drawn.has(unit)).reduce((sum, unit) => sum + lengths[unit], 0);
        return { units, drawn, busy, started: performance.now(), chars: taken };
      });
    };
    take();
  }, [lengths, units]);

  // After each change: the drawn units measured, the screen held where it was, then the next turn.
  useLayoutEffect(() => {
    const element = body.current;
    const seen = screen();
    if (!element || !seen) return;
    const known = sizes.current;
    const changed = changed_heights(known, element, current.drawn);
    if (!jump.current?.settling) {
      const correction = scroll_correction(unit_offsets(known.heights), seen.top, changed);
      if (correction !== 0) seen.element.scrollTop += correction;
    }
    take_measured(known, current.drawn, changed);
    if (estimate_undrawn(known, current.drawn, changed)) {
      // Drawn again before the screen is painted, the boxes at their new heights.
      setDrawing((last) => (last.units === units ? { ...last, chars: 0 } : last));
      return;
    }
    if (current.chars > 0)
      speed.current = Math.max(current.chars / Math.max(performance.now() - current.started, 1), 1);

    const pending = jump.current;
    if (pending && !pending.settling && current.drawn.has(pending.unit)) {
      pending.settling = true;
      pending.then(element.children[pending.unit] as HTMLElement);
      const started = performance.now();
      let last = seen.element.scrollTop;
      let still = 0;
      const watch = () => {
        still = seen.element.scrollTop === last ? still + 1 : 0;
        last = seen.element.scrollTop;
        if (still < STILL_FRAMES && performance.now() - started < LONGEST_JUMP_MS) {
          frame.current = requestAnimationFrame(watch);
          return;
        }
        jump.current = null;
        look();
        take_turn();
      };
      frame.current = requestAnimationFrame(watch);
      return;
    }
    if (jump.current) return;
    look();
    if (current.busy || drawing_left(current.drawn, view.current)) take_turn();
  }, [body, current, look, units, screen, take_turn, windowed, revision]);

  // The reader's scrolling and the window's size move the window, looked at once a frame.
  useEffect(() => {
    // A text drawn whole moves nothing once drawn, but a jump ahead of its drawing may.
    const element = units.length > 1 ? scroller() : null;
    if (!element) return;
    const target = element === document.scrollingElement ? window : element;
    // The engine's own scroll anchoring would move the screen a second time.
    const anchoring = element.style.overflowAnchor;
    element.style.overflowAnchor = "none";
    let queued = 0;
    const moved = () => {
      scrolled_at.current = performance.now();
      if (queued) return;
      queued = requestAnimationFrame(() => {
        queued = 0;
        if (jump.current) return;
        look();
        if (drawing_left(drawn_now.current, view.current)) take_turn();
      });
    };
    target.addEventListener("scroll", moved, { passive: true });
    window.addEventListener("resize", moved);
    return () => {
      cancelAnimationFrame(queued);
      target.removeEventListener("scroll", moved);
      window.removeEventListener("resize", moved);
      element.style.overflowAnchor = anchoring;
    };
  }, [look, units, scroller, take_turn]);

  useEffect(
    () => () => {
      window.clearTimeout(turn.current);
      window.clearTimeout(after_scrolling.current);
      cancelAnimationFrame(frame.current);
    },
    [],
  );

  const go_to_unit = useCallback(
    (unit: number, then: (element: HTMLElement) => void) => {
      cancelAnimationFrame(frame.current);
      jump.current = { unit, then, settling: false };
      setDrawing((last) => {
        if (last.units !== units) return last;
        const drawn = new Set(last.drawn).add(unit);
        return { ...last, drawn, started: 0, chars: 0 };
      });
    },
    [units],
  );

  const height = useCallback((unit: number) => sizes.current.heights[unit], []);
  return { drawn: current.drawn, height, busy: current.busy, go_to_unit };
}
