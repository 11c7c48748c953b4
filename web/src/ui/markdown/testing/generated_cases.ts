// The generated texts a reading is held against the whole text with, in two halves of like cost, each
// run from a test file of its own: the twelve in one file were the suite's longest file, and ran last.
import { describe, it } from "vitest";
import { generated_text, repeat } from "./markdown_shapes";

/** A test of each generated text of `half` (1: the odd seeds, 2: the even), read `how`. */
export function each_generated_text(how: string, half: 1 | 2, expect_drawn_as_whole: (text: string) => void): void {
  describe(`a generated text read ${how}, half ${half} of the seeds`, () => {
    it.each(repeat(6, (i) => 2 * i + half))("draws generated text %i as the whole text is drawn", (seed) =>
      expect_drawn_as_whole(generated_text(seed)),
    );
  });
}
