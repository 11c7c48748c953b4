// How much of an ordinary long text the Markdown reader draws as plain text, read whole
// (`read_whole`) and a piece at a time (`PiecesReading`, before and after its index), and the longest
// step of each reading: the whole reading is one step, a text read in pieces takes a step per piece
// read and per index step (each step here takes one piece or note).
// Usage: node bench/block_form/measure.mjs [characters ...] [shape ...]

import {
  names_asked,
  sizes_asked,
  with_reader_modules,
} from "../reader_modules.mjs";

// Each shape: what comes before the large block, its nth row (as many as make the characters asked),
// and what comes after it.
const SHAPES = {
  "heading+list": [
    "# 清单\n",
    (i) => `- 第${i}项：**要点**${i}，说明文字。\n`,
    "",
  ],
  "paragraph+list": [
    "开头段落，**说明**。\n\n",
    (i) => `- 第${i}项：**要点**${i}，说明文字。\n`,
    "",
  ],
  "heading+table, no blank": [
    "# 表格\n| 序号 | 内容 |\n| --- | --- |\n",
    (i) => `| ${i} | **粗体**${i} |\n`,
    "",
  ],
  "paragraph+code, no blank": [
    "开头段落。\n```js\n",
    (i) => `const a${i} = "第${i}行";\n`,
    "```\n",
  ],
  "definitions run": [
    "见[甲][r1]与[乙][r2]。\n\n",
    (i) => `[r${i}]: https://example.com/${i} "第${i}个"\n`,
    "",
  ],
  "note body": [
    "正文引用注释[^big]。\n\n[^big]: 注释开头，**重点**。\n\n",
    (i) => `    第${i}段注释，**重点**在此，说明文字。\n\n`,
    "",
  ],
  "paragraph+indented code": [
    "开头段落。\n\n",
    (i) => `    const a${i} = "第${i}行";\n`,
    "",
  ],
  "paragraph+tab code": [
    "开头段落。\n\n",
    (i) => `\tconst a${i} = "第${i}行";\n`,
    "",
  ],
  "quote of paragraphs": ["", (i) => `> 第${i}段引文，**重点**在此。\n>\n`, ""],
  "list, lazy lines": [
    "",
    (i) => `- 第${i}项：**要点**\n接续上一行的说明。\n`,
    "",
  ],
  "note definitions, a line each": [
    "正文[^n1]与[^n2]。\n\n",
    (i) => `[^n${i}]: 第${i}条注释，**重点**。\n`,
    "",
  ],
  "quote holding a list": ["", (i) => `> - 第${i}项：**要点**\n`, ""],
  "item holding a nested list": [
    "- 大项\n",
    (i) => `  - 第${i}项：**要点**\n`,
    "",
  ],
  "quotes 50 deep": ["", (i) => `${"> ".repeat(50)}第${i}行引文\n`, ""],
  "lists 50 deep": ["", (i) => `${"  ".repeat(i % 50)}- 第${i}项\n`, ""],
};

function text_of([before, row, after], chars) {
  const rows = [before];
  let length = before.length + after.length;
  for (let i = 1; length < chars; i += 1) {
    rows.push(row(i));
    length += rows.at(-1).length;
  }
  return rows.join("") + after;
}

// The share of the text drawn as plain text, of the blocks drawn.
function plain_share(text, drawn) {
  let plain = 0;
  for (const block of drawn)
    if ("from" in block) plain += Math.min(block.to, text.length) - block.from;
  return Math.round((100 * plain) / text.length);
}

function timed(work) {
  const start = performance.now();
  const result = work();
  return [result, performance.now() - start];
}

await with_reader_modules(
  [
    "/src/ui/markdown/whole_reading.ts",
    "/src/ui/markdown/pieces_reading.ts",
    "/src/ui/markdown/named_references.ts",
  ],
  ({ read_whole }, { PiecesReading }, { take_named_references }) => {
    take_named_references(new Map());
    // One warm-up reading, so that the engine has compiled the reader.
    read_whole(text_of(SHAPES["heading+list"], 60_000));
    for (const name of names_asked(Object.keys(SHAPES))) {
      const shape = SHAPES[name];
      for (const chars of sizes_asked([40_000, 70_000, 200_000, 600_000])) {
        const text = text_of(shape, chars);
        const [whole, whole_ms] = timed(() => read_whole(text));
        const pieces = new PiecesReading(text);
        const count = pieces.cut.pieces.length - 1;
        let longest = 0;
        const read_all = () =>
          Array.from({ length: count }, (_, piece) => {
            const [blocks, ms] = timed(() => pieces.read(piece));
            longest = Math.max(longest, ms);
            return blocks;
          }).flat();
        const outlined = read_all();
        for (let done = false; !done;) {
          const [added, ms] = timed(() => pieces.index_step(() => true, "one"));
          longest = Math.max(longest, ms);
          done = added.at.phase === "done";
        }
        const indexed = read_all();
        console.log(
          JSON.stringify({
            shape: name,
            chars: text.length,
            whole_plain_pct: plain_share(text, whole.blocks),
            pieces_outlined_plain_pct: plain_share(text, outlined),
            pieces_indexed_plain_pct: plain_share(text, indexed),
            whole_ms: Math.round(whole_ms),
            pieces: count,
            longest_piece_step_ms: Math.round(longest),
          }),
        );
      }
    }
  },
);
