import { describe, it } from "vitest";
import { SHAPES } from "./testing/markdown_shapes";
import { expect_pieces_drawn_as_whole } from "./testing/pieces_against_whole";

describe("a text read a piece at a time, through the index of the whole text", () => {
  it.each(SHAPES)("draws %s as the whole text is drawn", (_, text) => expect_pieces_drawn_as_whole(text));
});
