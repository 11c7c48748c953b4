import { useId, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { CheckIcon } from "../ui/icons";
import { go_to_heading } from "./PageSections";

interface Chapter {
  label: string;
  element: HTMLElement;
}

function prefers_motion(): boolean {
  return !(window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false);
}

/** Frames a result text with its toolbar, a chapter index and an end bar. */
export function Reader({ children, actions }: { children: ReactNode; actions?: ReactNode }) {
  const bodyId = useId();
  const body = useRef<HTMLDivElement>(null);
  const [chapters, setChapters] = useState<Chapter[]>([]);

  useLayoutEffect(() => {
    const found = Array.from(
      body.current?.querySelectorAll<HTMLElement>(".markdown h1, .markdown h2, .markdown h3") ?? [],
    ).map((element) => ({ label: element.textContent?.trim() || "正文", element }));
    setChapters(found);
  }, [children]);

  return (
    <div className="cv-reader">
      <div className="cv-reading-tools">{actions}</div>
      {chapters.length > 1 ? (
        <details className="cv-contents">
          <summary>章节导航 {chapters.length} 节</summary>
          <nav>
            {chapters.map((chapter, index) => (
              <button key={index} type="button" onClick={() => go_to_heading(chapter.element, prefers_motion())}>
                <span>{String(index + 1).padStart(2, "0")}</span>
                <span>{chapter.label}</span>
              </button>
            ))}
          </nav>
        </details>
      ) : null}
      <div className="cv-result-body" id={bodyId} ref={body}>
        {children}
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
