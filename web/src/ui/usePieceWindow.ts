import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import {
  drawing_left,
  next_drawn,
  piece_offsets,
  piece_window,
  scroll_correction,
  type PieceWindow,
} from "./piece_window";
import {
  changed_heights,
  estimate_undrawn,
  first_heights,
  take_measured,
  type Heights,
  type Sized,
} from "./piece_heights";
import { SLICE_BUDGET_MS } from "./slice_budget";

/** Text drawn at once: more than a screen holds, so the reader sees the start straight away. */
const FIRST_SCREEN_CHARS = 6_000;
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
  pieces: readonly Sized[];
  drawn: ReadonlySet<number>;
  /** Pieces near the reader not drawn yet. */
  busy: boolean;
  /** The last turn, to measure the drawing speed. */
  started: number;
  chars: number;
};

type Jump = { piece: number; then: (piece: HTMLElement) => void; settling: boolean };

function first_drawing(pieces: readonly Sized[]): Drawing {
  const drawn = new Set<number>();
  let taken = 0;
  for (
    let piece = 0;
    piece < pieces.length && (piece === 0 || taken + pieces[piece].length <= FIRST_SCREEN_CHARS);
    piece += 1
  ) {
    drawn.add(piece);
    taken += pieces[piece].length;
  }
  return { pieces, drawn, busy: drawn.size < pieces.length, started: 0, chars: 0 };
}

/** The element that scrolls `element`: its nearest ancestor that scrolls, else the document's. */
function scroller_of(element: HTMLElement): HTMLElement {
  for (let parent = element.parentElement; parent; parent = parent.parentElement) {
    if (/^(auto|scroll|overlay)$/.test(getComputedStyle(parent).overflowY)) return parent;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

export type PieceWindowState = {
  drawn: ReadonlySet<number>;
  /** The height to keep for a piece not drawn. */
  height: (piece: number) => number;
  busy: boolean;
  /** Draws `piece` (kept while the reader is taken to it) and then runs `then` on its element. */
  go_to_piece: (piece: number, then: (piece: HTMLElement) => void) => void;
};

/** Which of `pieces` are drawn in `body` (whose children are the pieces, drawn or held by a box of
 *  their height): the first screen at once, then in turns that each hold the page for about
 *  `SLICE_BUDGET_MS`. A `windowed` text keeps only the pieces near the screen drawn and holds the
 *  first line the reader sees in place while pieces above it take their measured heights; any other
 *  text is drawn whole, in order. */
export function usePieceWindow(
  pieces: readonly Sized[],
  windowed: boolean,
  body: RefObject<HTMLElement | null>,
  /** Changes when a drawn piece's content changes: its height is measured again. */
  revision = 0,
): PieceWindowState {
  const [drawing, setDrawing] = useState(() => first_drawing(pieces));
  const current = drawing.pieces === pieces ? drawing : first_drawing(pieces);
  if (current !== drawing) setDrawing(current);

  const sizes = useRef<Heights>(first_heights(pieces));
  if (sizes.current.pieces !== pieces) sizes.current = first_heights(pieces);
  const view = useRef<PieceWindow>({ visible: [0, 0], wanted: [0, pieces.length], kept: [0, pieces.length] });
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
      view.current = { visible: [0, pieces.length], wanted: [0, pieces.length], kept: [0, pieces.length] };
      return;
    }
    const seen = screen();
    if (seen) view.current = piece_window(piece_offsets(sizes.current.heights), seen.top, seen.height);
  }, [pieces, screen, windowed]);

  const lengths = useMemo(() => pieces.map((piece) => piece.length), [pieces]);
  const take_turn = useCallback(() => {
    const take = () => {
      window.clearTimeout(turn.current);
      turn.current = window.setTimeout(draw, 0);
    };
    const draw = () => {
      if (jump.current) return;
      // While the reader scrolls, a piece above the screen that was never measured waits: its
      // height would change above the screen, and moving the screen back stops the scroll. It is
      // drawn once the scrolling has stopped.
      const since = performance.now() - scrolled_at.current;
      const scrolling = since < SCROLLING_MS;
      if (scrolling) {
        window.clearTimeout(after_scrolling.current);
        after_scrolling.current = window.setTimeout(take, SCROLLING_MS - since);
      }
      setDrawing((last) => {
        if (last.pieces !== pieces) return last;
        const chars = Math.min(speed.current * SLICE_BUDGET_MS, MOST_SLICE_CHARS);
        const known = sizes.current.measured;
        const held = (piece: number) => scrolling && piece < view.current.visible[0] && !known[piece];
        const drawn = next_drawn(last.drawn, view.current, lengths, chars, held);
        const busy = drawing_left(drawn, view.current);
        if (drawn === last.drawn && busy === last.busy) return last;
        const taken = [...drawn]
          .filter((piece) => !last.drawn.has(piece))
          .reduce((sum, piece) => sum + lengths[piece], 0);
        return { pieces, drawn, busy, started: performance.now(), chars: taken };
      });
    };
    take();
  }, [lengths, pieces]);

  // After each change: the drawn pieces measured, the screen held where it was, then the next turn.
  useLayoutEffect(() => {
    const element = body.current;
    const seen = screen();
    if (!element || !seen) return;
    const known = sizes.current;
    const changed = changed_heights(known, element, current.drawn);
    if (!jump.current?.settling) {
      const correction = scroll_correction(piece_offsets(known.heights), seen.top, changed);
      if (correction !== 0) seen.element.scrollTop += correction;
    }
    take_measured(known, current.drawn, changed);
    if (estimate_undrawn(known, current.drawn, changed)) {
      // Drawn again before the screen is painted, the boxes at their new heights.
      setDrawing((last) => (last.pieces === pieces ? { ...last, chars: 0 } : last));
      return;
    }
    if (current.chars > 0)
      speed.current = Math.max(current.chars / Math.max(performance.now() - current.started, 1), 1);

    const pending = jump.current;
    if (pending && !pending.settling && current.drawn.has(pending.piece)) {
      pending.settling = true;
      pending.then(element.children[pending.piece] as HTMLElement);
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
  }, [body, current, look, pieces, screen, take_turn, windowed, revision]);

  // The reader's scrolling and the window's size move the window, looked at once a frame.
  useEffect(() => {
    // A text drawn whole moves nothing once drawn, but a jump ahead of its drawing may.
    const element = pieces.length > 1 ? scroller() : null;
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
  }, [look, pieces, scroller, take_turn]);

  useEffect(
    () => () => {
      window.clearTimeout(turn.current);
      window.clearTimeout(after_scrolling.current);
      cancelAnimationFrame(frame.current);
    },
    [],
  );

  const go_to_piece = useCallback(
    (piece: number, then: (element: HTMLElement) => void) => {
      cancelAnimationFrame(frame.current);
      jump.current = { piece, then, settling: false };
      setDrawing((last) => {
        if (last.pieces !== pieces) return last;
        const drawn = new Set(last.drawn).add(piece);
        return { ...last, drawn, started: 0, chars: 0 };
      });
    },
    [pieces],
  );

  const height = useCallback((piece: number) => sizes.current.heights[piece], []);
  return { drawn: current.drawn, height, busy: current.busy, go_to_piece };
}
