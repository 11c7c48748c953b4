import { useEffect, type RefObject } from "react";

const HEIGHT_PROPERTY = "--business-profile-height";

/** At first use the onboarding screen follows the visual viewport, so an on-screen keyboard
 *  shrinks it and the focused field stays in view; a zoomed page falls back to the full height. */
export function useOnboardingViewport(editor: RefObject<HTMLElement | null>, first_use: boolean): void {
  useEffect(() => {
    const screen = editor.current?.closest<HTMLElement>(".business-profile-onboarding");
    if (!first_use || !screen) return;
    const viewport = window.visualViewport;
    let frame = 0;
    const follow = () => {
      if (viewport && viewport.scale === 1) screen.style.setProperty(HEIGHT_PROPERTY, `${viewport.height}px`);
      else screen.style.removeProperty(HEIGHT_PROPERTY);
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        const focused = document.activeElement;
        if (focused instanceof HTMLElement && editor.current?.contains(focused))
          focused.scrollIntoView({ block: "nearest" });
      });
    };
    follow();
    viewport?.addEventListener("resize", follow);
    window.addEventListener("resize", follow);
    return () => {
      viewport?.removeEventListener("resize", follow);
      window.removeEventListener("resize", follow);
      cancelAnimationFrame(frame);
      screen.style.removeProperty(HEIGHT_PROPERTY);
    };
  }, [editor, first_use]);
}
