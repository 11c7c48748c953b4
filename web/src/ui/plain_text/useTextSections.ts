import { useEffect, useState } from "react";
import { SLICE_BUDGET_MS } from "../limits";
import { section_finder, type TextSection } from "./split_text_sections";

/** The sections found in a text, with the text they were found in. */
export type FoundSections = { readonly text: string; readonly sections: readonly TextSection[] };

/** Walks for the sections of one text at a time, in turns of at most `SLICE_BUDGET_MS` that let the
 *  page paint and answer in between. A text wanted during a walk waits for it to end, and only the
 *  last one wanted is walked then: a text that changes faster than it is walked (a long result read
 *  again at every poll on a busy machine) still has its sections found, a walk late, where starting
 *  over at every change would never end one. */
export function section_walks(found: (sections: FoundSections) => void) {
  let walking: string | undefined;
  let next: string | undefined;
  let done: string | undefined;
  let timer: number | undefined;

  function walk(text: string) {
    walking = text;
    const finder = section_finder(text);
    const turn = () => {
      const until = performance.now() + SLICE_BUDGET_MS;
      if (!finder.walk(() => performance.now() >= until)) {
        timer = window.setTimeout(turn, 0);
        return;
      }
      walking = undefined;
      done = text;
      found({ text, sections: finder.sections() });
      const waiting = next;
      next = undefined;
      if (waiting !== undefined && waiting !== done) walk(waiting);
    };
    turn();
  }

  return {
    want(text: string) {
      if (walking !== undefined) next = text === walking ? undefined : text;
      else if (text !== done) walk(text);
    },
    stop() {
      window.clearTimeout(timer);
      walking = next = done = undefined;
    },
  };
}

/** The sections of `text` (`split_text_sections`), found by `section_walks`. While a changed text
 *  is walked the last sections found stay given; nothing until the first are found. */
export function useTextSections(text: string): FoundSections | undefined {
  const [found, setFound] = useState<FoundSections>();
  const [walks] = useState(() => section_walks(setFound));
  useEffect(() => walks.want(text), [walks, text]);
  useEffect(() => () => walks.stop(), [walks]);
  return found;
}
