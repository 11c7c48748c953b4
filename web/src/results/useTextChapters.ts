import { useEffect, useState } from "react";
import { read_chapters, type TextChapter } from "./text_chapters";
import { SLICE_BUDGET_MS } from "./slice_budget";

type Read = { pieces: readonly string[]; chapters: readonly TextChapter[] };

/** The chapters of the text cut into `pieces`, read once per text in turns of about
 *  `SLICE_BUDGET_MS` between which the page paints and answers; null until all are read. */
export function useTextChapters(pieces: readonly string[]): readonly TextChapter[] | null {
  const [read, setRead] = useState<Read | null>(null);

  useEffect(() => {
    const chapters: TextChapter[] = [];
    let next = 0;
    let timer = 0;
    const turn = () => {
      next = read_chapters(pieces, next, chapters, SLICE_BUDGET_MS);
      if (next < pieces.length) timer = window.setTimeout(turn, 0);
      else setRead({ pieces, chapters });
    };
    turn();
    return () => window.clearTimeout(timer);
  }, [pieces]);

  return read?.pieces === pieces ? read.chapters : null;
}
