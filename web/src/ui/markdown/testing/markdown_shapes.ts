// Texts that the reader's drawing is held against the whole text's drawing with: shapes that a cut
// of the text ahead of reading once got wrong, and generated texts of every kind of block.
export const repeat = <T>(count: number, make: (index: number) => T): T[] =>
  Array.from({ length: count }, (_, i) => make(i));

// A small random source, the same texts on every run.
function random_source(seed: number) {
  let state = seed;
  return (below: number) => {
    state = (state * 1_103_515_245 + 12_345) % 2 ** 31;
    return state % below;
  };
}

// Blocks of every kind the service writes, some long enough to be drawn a run of rows at a time.
export function generated_text(seed: number): string {
  const pick = random_source(seed);
  const long = () => pick(12) === 0;
  const inline = (i: number) =>
    ["**要点**", "*强调*", "`代码`", "[链接](https://example.com/a)", "[说明][定义]", `注[^n${i % 7}]`, "~~删~~"][
      pick(7)
    ] + "文字".repeat(pick(20));
  const makers = [
    (i: number) => `${"#".repeat(1 + pick(3))} 标题${i}`,
    (i: number) => repeat(1 + pick(3), () => inline(i)).join("\n"),
    () => {
      const rows = long() ? 700 : 3 + pick(30);
      return (
        `| 甲 | 乙 | 丙 |\n| :- | :-: | -: |\n` + repeat(rows, (r) => `| ${r} | ${inline(r)} | 值${r} |`).join("\n")
      );
    },
    () => repeat(long() ? 1_000 : 2 + pick(10), (r) => "  ".repeat(r % 3) + `- 第${r}项 ${inline(r)}`).join("\n"),
    () => repeat(long() ? 2_000 : 2 + pick(8), (r) => `${r + 1}. 步骤${r}`).join("\n"),
    () => repeat(1 + pick(5), (r) => ">".repeat(1 + (r % 3)) + ` 引用${r}`).join("\n"),
    () => "```js\n" + repeat(long() ? 1_500 : 1 + pick(10), (r) => `const 行${r} = ${r};`).join("\n") + "\n```",
    () => "<div>\n<b>标签</b>\n</div>",
    () => '[定义]: https://example.com/def "题"',
    (i: number) => `[^n${i % 7}]: 脚注${i % 7}的内容`,
    () => "---",
  ];
  const text = repeat(20 + pick(40), (i) => makers[pick(makers.length)](i)).join("\n\n");
  return pick(3) === 0 ? text.replace(/\n/g, "\r\n") : text;
}

// Texts whose drawing a cut of the text ahead of reading got wrong.
export const SHAPES: Array<[string, string]> = [
  [
    "a table of 120 rows",
    "| 日期 | 渠道 | 播放量 | 转化 |\n| --- | --- | ---: | ---: |\n" +
      repeat(120, (i) => `| 12-${i % 30} | 抖音 | ${i * 137} | ${i % 9}% |`).join("\n"),
  ],
  ["a fenced code block holding one very long line", "```text\n" + "x".repeat(20_500) + "\n# load rows\n```\n\n尾"],
  [
    "a line that leaves a direction isolate open and ends in a reference",
    "\u2068甲 &amp;\n\u2067乙 &copy;\n\n| \u2066丙 &lt; |\n| - |",
  ],
  [
    "5,000 link references with their definitions at the end",
    repeat(5_000, (i) => `见[说明${i}]。`).join("\n\n") +
      "\n\n" +
      repeat(5_000, (i) => `[说明${i}]: https://example.com/${i}`).join("\n"),
  ],
  [
    "footnotes referenced throughout, the notes at the end",
    repeat(300, (i) => `第${i}段[^${i}]。`).join("\n\n") + "\n\n" + repeat(300, (i) => `[^${i}]: 注${i}`).join("\n\n"),
  ],
  ["line ends of every kind", "# 甲\r\n正文\r乙行\n\n- 项\r- 项二\r\r```\r代码\r```\r"],
  ["a long list, nested", repeat(3_000, (i) => "  ".repeat(i % 4) + `- 第${i}项`).join("\n")],
  ["a long table", "| 甲 | 乙 |\n| - | - |\n" + repeat(3_000, (i) => `| ${i} | 内容${i} |`).join("\n")],
  ["a long code block", "~~~\n" + repeat(4_000, (i) => `行${i}\tcode();`).join("\n") + "\n~~~"],
  ["a long block quote", repeat(4_000, (i) => `> 引用${i}`).join("\n")],
  ["an HTML comment never closed", "<!--\n" + repeat(3_000, (i) => `第${i}行`).join("\n")],
];
