// @vitest-environment node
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

// Texts written with "\n", cut with each line end the reader knows: the same sections, and each
// section's text is the text from its heading to the next of its level, line ends and all.
const LINE_ENDS = ["\n", "\r", "\r\n"];
const CUTS: Array<[string, Array<[string, string]>]> = [
  [
    "导语\n# 方案 #\n甲\n## 第一步\n乙\n**要点**\n丙\n# 附录\n丁",
    [
      ["开头说明", "导语\n"],
      ["方案", "# 方案 #\n甲\n## 第一步\n乙\n**要点**\n丙\n"],
      ["方案 / 第一步", "## 第一步\n乙\n"],
      ["方案 / 要点", "**要点**\n丙\n"],
      ["附录", "# 附录\n丁"],
    ],
  ],
  [
    "# 一\n```\n# 不是\n```\n\n# 二\n\n",
    [
      ["一", "# 一\n```\n# 不是\n```\n\n"],
      ["二", "# 二\n\n"],
    ],
  ],
  [
    "\n# 一\n~~~\n\n# 二\n~~~~\n## 三\n",
    [
      ["一", "# 一\n~~~\n\n# 二\n~~~~\n## 三\n"],
      ["一 / 三", "## 三\n"],
    ],
  ],
];

describe("split_text_sections with each line end", () => {
  it.each(CUTS.flatMap(([text, cut]) => LINE_ENDS.map((end) => [JSON.stringify(end), text, cut] as const)))(
    "with %s line ends, cuts %j",
    (end, text, cut) => {
      const ended = text.replaceAll("\n", JSON.parse(end));
      const sections = split_text_sections(ended);
      expect(sections.map(({ label, start, end }) => [label, ended.slice(start, end)])).toEqual(
        cut.map(([label, part]) => [label, part.replaceAll("\n", JSON.parse(end))]),
      );
      // The sections at the top level follow on from one another to the text's end.
      expect(Math.max(...sections.map((section) => section.end))).toBe(ended.length);
    },
  );

  it("walks a text of lone carriage returns in turns of as many lines", () => {
    const text = TEXTS[0].replaceAll("\n", "\r");
    const finder = section_finder(text);
    let turns = 1;
    while (!finder.walk(() => true)) turns += 1;
    expect(turns).toBe(Math.ceil(text.split("\r").length / 256));
    expect(finder.sections()).toEqual(split_text_sections(TEXTS[0]));
  });
});
