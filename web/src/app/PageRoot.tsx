import { useEffect } from "react";
import { PageRoot as ShellPageRoot } from "../shell/PageRoot";
import { AREA_VIEWS } from "./area_view";

/** Runs `work` once the next frame has been painted: a timer set in an animation frame runs after
 *  that frame's paint. Returns what cancels it. */
function after_paint(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => (timer = setTimeout(work)));
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

/** Runs `work` once the page is idle; where the engine offers no idle callbacks (WebKitGTK keeps
 *  them off by default), once the next frame has been painted. Returns what cancels it. */
function when_idle(work: () => void): () => void {
  if (typeof requestIdleCallback !== "function") return after_paint(work);
  const idle = requestIdleCallback(work);
  return () => cancelIdleCallback(idle);
}

/** The page's root. Once its first screen has been drawn, the areas' views start loading, so that
 *  a signed-in start finds them here by the time its home is ready to show. The Markdown reader (its
 *  worker and the worker's warm-up) starts once they are here and the page is idle, so that it takes
 *  nothing from the first screens; a text that asks for a reading before then starts it at once. */
export function PageRoot() {
  useEffect(() => {
    let left = false;
    let cancel = after_paint(
      () =>
        void AREA_VIEWS.load().then(
          (views) => {
            if (!left) cancel = when_idle(() => views.start_markdown_reader());
          },
          () => {},
        ),
    );
    return () => {
      left = true;
      cancel();
    };
  }, []);
  return <ShellPageRoot />;
}
