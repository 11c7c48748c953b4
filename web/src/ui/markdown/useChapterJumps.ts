import { useCallback, useContext, useEffect, useMemo, useState } from "react";
import { go_to_heading } from "../PageSections";
import { ReaderChaptersSink } from "../Reader";
import type { MarkdownText } from "./useMarkdownText";

type Jump = { unit: number; nth: number; smooth: boolean };

/** The chapters of the reading drawn, told to the reader around it, each a jump to its heading: its
 *  unit drawn (`go_to`), once its piece is read, the heading found in `heading_box` of its element. Gives the unit a jump waits
 *  for, whose piece the view asks for first. */
export function useChapterJumps(
  shown: MarkdownText,
  with_chapters: boolean,
  heading_box: (element: HTMLElement) => HTMLElement | null,
  go_to: (unit: number, then: (element: HTMLElement) => void) => void,
): number | null {
  const { drawing, piece_of, chapters } = shown;
  const [jump, setJump] = useState<Jump | null>(null);
  const go = useCallback(
    ({ unit, nth, smooth }: Jump) =>
      go_to(unit, (element) => {
        // The unseen copy of the block before a unit, at its start (`unit_drawing.ts`), is no heading of it.
        const headings = heading_box(element)?.querySelectorAll<HTMLElement>(":is(h1, h2, h3):not(.cv-unit-seam)");
        const heading = headings?.[nth];
        if (heading) go_to_heading(heading, smooth);
      }),
    [go_to, heading_box],
  );
  // A jump to a chapter whose piece is not read yet waits for it.
  useEffect(() => {
    if (jump && drawing(piece_of(jump.unit))) {
      setJump(null);
      go(jump);
    }
  }, [drawing, go, jump, piece_of]);

  const labels = useMemo(() => chapters?.map((chapter) => chapter.label), [chapters]);
  const go_to_chapter = useCallback(
    (index: number, smooth: boolean) => {
      const chapter = chapters?.[index];
      if (!chapter) return;
      const target = { unit: chapter.unit, nth: chapter.nth, smooth };
      if (drawing(piece_of(chapter.unit))) go(target);
      else setJump(target);
    },
    [chapters, drawing, go, piece_of],
  );
  const publish = useContext(ReaderChaptersSink);
  useEffect(() => {
    if (with_chapters) publish(labels ? { labels, go_to: go_to_chapter } : null);
  }, [publish, labels, go_to_chapter, with_chapters]);
  useEffect(() => () => (with_chapters ? publish(null) : undefined), [publish, with_chapters]);
  return jump?.unit ?? null;
}
