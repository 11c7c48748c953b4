import { describe, it } from "vitest";
import { generated_text, repeat } from "./testing/markdown_shapes";
import { expect_pieces_drawn_as_whole } from "./testing/pieces_against_whole";

describe("a generated text read a piece at a time, through the index of the whole text", () => {
  it.each(repeat(12, (seed) => [seed]))("draws generated text %i as the whole text is drawn", (seed) =>
    expect_pieces_drawn_as_whole(generated_text(seed + 1)),
  );
});
