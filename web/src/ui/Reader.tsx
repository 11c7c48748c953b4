import { createContext, memo, useEffect, useId, useRef, useState, type ReactNode } from "react";
import { CheckIcon } from "./icons";
import { go_to_heading } from "./PageSections";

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

/** Chapter buttons made per turn once the list is opened. */
const CHAPTER_BUTTONS_PER_TURN = 100;

/** The buttons of one run of chapters, from `from` on. */
const ChapterButtons = memo(function ChapterButtons({ chapters, from }: { chapters: ReaderChapters; from: number }) {
  return chapters.labels.slice(from, from + CHAPTER_BUTTONS_PER_TURN).map((label, offset) => (
    <button key={offset} type="button" onClick={() => chapters.go_to(from + offset, prefers_motion())}>
      <span>{String(from + offset + 1).padStart(2, "0")}</span>
      <span>{label}</span>
    </button>
  ));
});

/** Frames a result text with its toolbar, a chapter index and an end bar. The index is the one the
 *  body gives. */
export function Reader({ children, actions }: { children: ReactNode; actions?: ReactNode }) {
  const bodyId = useId();
  const body = useRef<HTMLDivElement>(null);
  const [chapters, setChapters] = useState<ReaderChapters | null>(null);

  // A long result may have thousands of chapters: their buttons are made while the list is open, a
  // run at once and the others a run per turn, so that opening the list never holds the page.
  const [made, setMade] = useState(0);
  const count = chapters?.labels.length ?? 0;
  useEffect(() => {
    if (made === 0 || made >= count) return;
    const timer = window.setTimeout(() => setMade(made + CHAPTER_BUTTONS_PER_TURN), 0);
    return () => window.clearTimeout(timer);
  }, [count, made]);
  const runs = [];
  for (let from = 0; chapters && from < Math.min(made, count); from += CHAPTER_BUTTONS_PER_TURN) {
    runs.push(<ChapterButtons key={from} chapters={chapters} from={from} />);
  }

  return (
    <div className="cv-reader">
      <div className="cv-reading-tools">{actions}</div>
      {count > 1 ? (
        <details
          className="cv-contents"
          onToggle={(event) => setMade(event.currentTarget.open ? Math.max(made, CHAPTER_BUTTONS_PER_TURN) : 0)}
        >
          <summary>章节导航 {count} 节</summary>
          <nav>{runs}</nav>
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
