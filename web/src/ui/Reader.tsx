import { createContext, useCallback, useId, useRef, useState, type ReactNode } from "react";
import { CheckIcon } from "./icons";
import { go_to_heading } from "./PageSections";
import { move_among } from "./lists/list_keys";
import { PitchedEntries } from "./lists/PitchedEntries";
import { useListWindow } from "./lists/useListWindow";

function prefers_motion(): boolean {
  return !(window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false);
}

/** The chapters of a reader's body: its headings of levels 1 to 3 in order. */
export interface ReaderChapters {
  labels: readonly string[];
  /** Brings chapter `index` to the top of the window, smoothly or at once. */
  go_to: (index: number, smooth: boolean) => void;
}

/** Where a body tells the reader around it its chapters, or null while they are not known. */
export const ReaderChaptersSink = createContext<(chapters: ReaderChapters | null) => void>(() => undefined);

/** Frames a result text with its toolbar, a chapter index and an end bar. The index is the one the
 *  body gives. */
export function Reader({ children, actions }: { children: ReactNode; actions?: ReactNode }) {
  const bodyId = useId();
  const body = useRef<HTMLDivElement>(null);
  const [chapters, setChapters] = useState<ReaderChapters | null>(null);

  // A long result may have thousands of chapters: the list draws its buttons only while open, and of
  // a long list only those near its view. The arrow keys, Home and End move between chapters.
  const [open, setOpen] = useState(false);
  const list = useRef<HTMLElement>(null);
  const count = chapters?.labels.length ?? 0;
  const drawn = useListWindow(count, list, open);
  const chapter = useCallback(
    (index: number) => (
      <button type="button" data-entry={index} onClick={() => chapters?.go_to(index, prefers_motion())}>
        <span>{String(index + 1).padStart(2, "0")}</span>
        <span>{chapters?.labels[index]}</span>
      </button>
    ),
    [chapters],
  );

  return (
    <div className="cv-reader">
      <div className="cv-reading-tools">{actions}</div>
      {count > 1 ? (
        <details className="cv-contents" open={open} onToggle={(event) => setOpen(event.currentTarget.open)}>
          <summary>章节导航 {count} 节</summary>
          <nav
            ref={list}
            role="list"
            aria-label="章节"
            className={drawn.windowed ? "list-windowed" : undefined}
            tabIndex={drawn.windowed ? -1 : undefined}
            onKeyDown={(event) => move_among(event, drawn)}
          >
            {open && chapters ? <PitchedEntries {...drawn} entry={chapter} /> : null}
          </nav>
        </details>
      ) : null}
      <div className="cv-result-body" id={bodyId} ref={body}>
        <ReaderChaptersSink value={setChapters}>{children}</ReaderChaptersSink>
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
