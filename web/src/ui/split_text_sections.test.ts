import { describe, expect, it } from "vitest";
import { section_finder, split_text_sections } from "./split_text_sections";

// Texts of every line kind the walk tells apart, line ends of both kinds.
const LINES = [
  "# 一",
  "## 二 ##",
  "   ### 三",
  "    # 缩进",
  "**要点**",
  "  **不是**",
  "```",
  "````",
  "~~~",
  "#话题",
  "正文",
  "",
];
// A fixed sequence that mixes the lines in every order.
let seed = 1;
const next_line = () => LINES[(seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31) % LINES.length];
const TEXTS = Array.from({ length: 60 }, (_, round) =>
  Array.from({ length: 600 }, next_line).join(round % 2 ? "\r\n" : "\n"),
);

describe("section_finder", () => {
  it("finds, in turns of a few hundred lines each going on where the last stopped, the sections found at once", () => {
    for (const text of TEXTS) {
      const finder = section_finder(text);
      let turns = 1;
      while (!finder.walk(() => true)) turns += 1;
      expect(finder.sections()).toEqual(split_text_sections(text));
      expect(turns).toBe(Math.max(Math.ceil(text.split("\n").length / 256), 1));
    }
    expect(TEXTS.filter((text) => split_text_sections(text).length > 2).length).toBeGreaterThan(30);
  });
});
