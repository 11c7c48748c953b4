import { useEffect, useState } from "react";

interface Heading {
  label: string;
  element: HTMLElement;
}

const HEADINGS = ".panel>h2, .panel>.section-title h2, .learning-heading h2";

function collect(workspace: Element): Heading[] {
  return Array.from(workspace.querySelectorAll<HTMLElement>(HEADINGS))
    .filter((heading) => !heading.closest("[hidden], .markdown, details:not([open])"))
    .map((heading) => ({ label: heading.textContent ?? "", element: heading }));
}

function same(a: Heading[], b: Heading[]): boolean {
  return (
    a.length === b.length &&
    a.every((heading, index) => heading.label === b[index].label && heading.element === b[index].element)
  );
}

export function go_to_heading(element: HTMLElement, smooth: boolean) {
  element.tabIndex = -1;
  element.focus({ preventScroll: true });
  element.scrollIntoView({ block: "start", behavior: smooth ? "smooth" : "auto" });
}

/** The in-page index of the current view's panel headings. */
export function PageSections() {
  const [headings, setHeadings] = useState<Heading[]>([]);

  useEffect(() => {
    const workspace = document.querySelector(".workspace");
    if (!workspace) return;
    const update = () =>
      setHeadings((shown) => {
        const found = collect(workspace);
        return same(shown, found) ? shown : found;
      });
    update();
    const observer = new MutationObserver(update);
    observer.observe(workspace, { childList: true, subtree: true, characterData: true });
    return () => observer.disconnect();
  }, []);

  if (headings.length < 3) return null;
  return (
    <details className="cv-page-sections">
      <summary>
        本页内容 <span>{headings.length} 项</span>
      </summary>
      <nav aria-label="页内定位">
        {headings.map((heading, index) => (
          <button key={index} type="button" onClick={() => go_to_heading(heading.element, false)}>
            {heading.label}
          </button>
        ))}
      </nav>
    </details>
  );
}
