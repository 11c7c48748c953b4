import { act } from "@testing-library/react";

/** Lets the first frame after a mount pass, so that what a page draws after it is rendered. */
export function pass_first_frame(): Promise<void> {
  return act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
}
