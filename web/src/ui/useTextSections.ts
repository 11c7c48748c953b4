import { useEffect, useState } from "react";
import { SLICE_BUDGET_MS } from "./limits";
import { section_finder, type TextSection } from "./split_text_sections";

/** The sections found in a text, with the text they were found in. */
export type FoundSections = { readonly text: string; readonly sections: readonly TextSection[] };

/** The sections of `text` (`split_text_sections`), found in turns of at most `SLICE_BUDGET_MS` that
 *  let the page paint and answer in between. Kept for the text they were found in: a text equal to it
 *  is not walked again, and while a changed text is walked the last sections found stay given.
 *  Nothing until the first are found. */
export function useTextSections(text: string): FoundSections | undefined {
  const [found, setFound] = useState<FoundSections>();
  const known = found !== undefined && found.text === text;

  useEffect(() => {
    if (known) return;
    const finder = section_finder(text);
    let timer: number | undefined;
    const turn = () => {
      const until = performance.now() + SLICE_BUDGET_MS;
      if (finder.walk(() => performance.now() >= until)) setFound({ text, sections: finder.sections() });
      else timer = window.setTimeout(turn, 0);
    };
    turn();
    return () => window.clearTimeout(timer);
  }, [text, known]);

  return found;
}
