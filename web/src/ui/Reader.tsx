import { createContext, useCallback, useId, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { CheckIcon } from "./icons";
import { go_to_heading } from "./PageSections";

interface Chapter {
  label: string;
  element: HTMLElement;
}

function prefers_motion(): boolean {
  return !(window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false);
}

function same_chapters(shown: readonly Chapter[], found: readonly Chapter[]): boolean {
  return (
    shown.length === found.length &&
    shown.every((chapter, place) => chapter.element === found[place].element && chapter.label === found[place].label)
  );
}

/** Told by a body that draws its text over several frames once the whole text is drawn. */
export const ReaderBodyDrawn = createContext<() => void>(() => undefined);

/** Frames a result text with its toolbar, a chapter index and an end bar. The index is read from
 *  the body when its content changes and when a body drawn over time is complete. */
export function Reader({ children, actions }: { children: ReactNode; actions?: ReactNode }) {
  const bodyId = useId();
  const body = useRef<HTMLDivElement>(null);
  const [chapters, setChapters] = useState<Chapter[]>([]);
  const [drawings, setDrawings] = useState(0);
  const bodyDrawn = useCallback(() => setDrawings((count) => count + 1), []);

  useLayoutEffect(() => {
    // A body still being drawn announces itself when complete; its chapters are read then.
    const drawing = body.current?.querySelector('.markdown[aria-busy="true"]') != null;
    const found = Array.from(
      (!drawing && body.current?.querySelectorAll<HTMLElement>(".markdown h1, .markdown h2, .markdown h3")) || [],
    ).map((element) => ({ label: element.textContent?.trim() || "正文", element }));
    setChapters((shown) => (same_chapters(shown, found) ? shown : found));
  }, [children, drawings]);

  // A long result may have thousands of chapters: their buttons are made when the list is opened.
  const [open, setOpen] = useState(false);
  const index = useMemo(
    () =>
      open &&
      chapters.map((chapter, place) => (
        <button key={place} type="button" onClick={() => go_to_heading(chapter.element, prefers_motion())}>
          <span>{String(place + 1).padStart(2, "0")}</span>
          <span>{chapter.label}</span>
        </button>
      )),
    [chapters, open],
  );

  return (
    <div className="cv-reader">
      <div className="cv-reading-tools">{actions}</div>
      {chapters.length > 1 ? (
        <details className="cv-contents" onToggle={(event) => setOpen(event.currentTarget.open)}>
          <summary>章节导航 {chapters.length} 节</summary>
          <nav>{index}</nav>
        </details>
      ) : null}
      <div className="cv-result-body" id={bodyId} ref={body}>
        <ReaderBodyDrawn value={bodyDrawn}>{children}</ReaderBodyDrawn>
      </div>
      <div className="cv-reading-end">
        <CheckIcon width={16} />
        <span>已到正文末尾</span>
        <button
          type="button"
          className="text-button"
          onClick={() => body.current && go_to_heading(body.current, prefers_motion())}
        >
          回到正文开头
        </button>
      </div>
    </div>
  );
}
