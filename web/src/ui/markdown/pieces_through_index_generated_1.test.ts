import { each_generated_text } from "./testing/generated_cases";
import { expect_pieces_drawn_as_whole } from "./testing/pieces_against_whole";

each_generated_text("a piece at a time, through the index of the whole text", 1, expect_pieces_drawn_as_whole);
