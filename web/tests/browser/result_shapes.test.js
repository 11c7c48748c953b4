// Results of every shape the service may send, in the built page in Chromium against the fake
// service: each opens with its beginning drawn, its end drawn once the reader goes there, and only
// the part near the screen drawn, whatever the number of elements the whole text could make.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { signed_in_with_results } from "./result_member.js";
import { built_page_suite, go } from "./support.js";

const repeat = (count, make) => Array.from({ length: count }, (_, index) => make(index));

// Each shape at a size that keeps the test short, but is still in the shape; the first and last
// lines are plain words, found whether the shape around them was read as Markdown or drawn as the
// plain text it is.
const SHAPES = [
  ["emphasis marks the reader's work grows with the square of", "*a_".repeat(5_000)],
  ["inline code spans", repeat(5_000, (i) => `\`代码${i}\``).join(" ")],
  ["autolinks", repeat(5_000, (i) => `<https://example.com/${i}>`).join(" ")],
  ["links in one paragraph", repeat(5_000, (i) => `[链接${i}](https://example.com/${i})`).join("\n")],
  ["inline HTML tags in one paragraph", repeat(10_000, (i) => `<b>标签${i}</b>`).join("\n")],
  [
    "reference definitions with their references",
    repeat(2_000, (i) => `见[说明${i}]。`).join("\n\n") +
      "\n\n" +
      repeat(2_000, (i) => `[说明${i}]: https://example.com/${i}`).join("\n"),
  ],
  [
    "footnotes with their references",
    repeat(2_000, (i) => `注[^${i}]。`).join("\n\n") + "\n\n" + repeat(2_000, (i) => `[^${i}]: 注释${i}`).join("\n\n"),
    // The footnotes are listed after the text's last line.
    "注释1999",
  ],
  [
    "one table",
    "| 甲 | 乙 | 丙 | 丁 | 戊 |\n| - | - | - | - | - |\n" +
      repeat(10_000, (i) => `| ${i} | a | b | c | d |`).join("\n"),
  ],
  ["one HTML block", "<div>\n" + repeat(20_000, (i) => `第${i}行，块里的文字`).join("\n") + "\n</div>"],
  ["headings with no blank line between", repeat(20_000, (i) => `## 标题${i}`).join("\n")],
  ["a list", repeat(20_000, (i) => `- 第${i}项`).join("\n")],
  ["lines of open direction marks", repeat(100, (i) => "\u202b\u202e".repeat(120) + `第${i}行`).join("\n")],
  [
    "lists and quotes nested within the limits",
    repeat(1_000, (i) => "  ".repeat(i % 30) + `- 第${i}层`).join("\n") +
      "\n\n" +
      repeat(1_000, (i) => ">".repeat((i % 31) + 1) + ` 引${i}`).join("\n"),
  ],
];

// In the page, once a frame: moves the scroller to its end and tells whether a text node holding
// `last` is drawn, the body read.
function end_drawn(last) {
  const scroller = document.querySelector(".main-shell");
  scroller.scrollTop = scroller.scrollHeight;
  const body = document.querySelector(".cv-result-body");
  if (!body?.querySelector(".markdown") || body.querySelector(".markdown[aria-busy]")) return false;
  const walker = document.createTreeWalker(body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.data.includes(last) && node.parentElement.getBoundingClientRect().height > 0) return true;
  }
  return false;
}

describe("results of every shape against the fake service", () => {
  const suite = built_page_suite();

  it("opens each shape with its beginning drawn, and its end drawn at the end, drawing only near the screen", async () => {
    const page = await signed_in_with_results(
      suite,
      SHAPES.map(([, shape], index) => ({ id: `t-shape${index}`, result: `开头标记\n\n${shape}\n\n结尾标记` })),
    );
    const body = page.locator(".cv-result-body .markdown");
    const elements = () => page.evaluate(() => document.querySelectorAll(".cv-result-body *").length);

    for (const [index, [name, , last = "结尾标记"]] of SHAPES.entries()) {
      await go(page, `/results/t-shape${index}`);
      await body.getByText("开头标记").waitFor();
      await page.locator(".cv-result-body .markdown:not([aria-busy])").waitFor();
      const at_top = await elements();
      assert.ok(at_top < 6_000, `${name}: ${at_top} elements drawn at the top`);

      // The reader goes to the end, again while what is drawn there moves it, until its last line is
      // drawn once the body is read.
      await page.waitForFunction(end_drawn, last, { polling: "raf" });
      const at_end = await elements();
      assert.ok(at_end < 6_000, `${name}: ${at_end} elements drawn at the end`);
    }
  });
});
