import { each_generated_text } from "./testing/generated_cases";
import { expect_page_drawn_as_whole } from "./testing/page_against_whole";

each_generated_text("whole", 1, expect_page_drawn_as_whole);
