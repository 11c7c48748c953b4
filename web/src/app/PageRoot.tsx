import { useEffect } from "react";
import { PageRoot as ShellPageRoot } from "../shell/PageRoot";
import { AREA_VIEWS } from "./area_view";

/** The page's root. Once its first screen has been drawn, the areas' views start loading, so that
 *  a signed-in start finds them here by the time its home is ready to show, and the Markdown reader
 *  starts, so that the first text does not wait for its worker. */
export function PageRoot() {
  useEffect(() => {
    let timer: ReturnType<typeof setTimeout> | undefined;
    // A timer set in an animation frame runs after that frame has been painted.
    const frame = requestAnimationFrame(
      () =>
        (timer = setTimeout(
          () =>
            void AREA_VIEWS.load().then(
              (views) => views.start_markdown_reader(),
              () => {},
            ),
        )),
    );
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, []);
  return <ShellPageRoot />;
}
