import { useEffect, useState } from "react";

/** False until the first frame after the component's mount has been drawn, then true. A long page
 *  renders what lies below its first screen once this is true, so the first frame lays out, draws
 *  and runs the script of what is on the screen only, and the rest follows in the next frame. */
export function useFirstFrameDrawn(): boolean {
  const [drawn, setDrawn] = useState(false);
  useEffect(() => {
    // A frame's callbacks run before it is drawn; a task they queue runs after it.
    let task: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      task = setTimeout(() => setDrawn(true), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(task);
    };
  }, []);
  return drawn;
}
