// How a result's Markdown is laid out in the built page in Chromium against the fake service: quotes
// and lists nested as deep as is read as Markdown stop indenting while their text keeps at least
// half the column, on a wide screen, a phone and the narrowest window the application allows alike.
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { signed_in_with_results } from "./result_member.js";
import { built_page_suite, DESKTOP, go, PHONE } from "./support.js";

// Quotes and lists nested `depth` deep; the innermost text follows.
const one_deeper_each_line = (line) => (depth) => Array.from({ length: depth }, (_, level) => line(level)).join("\n");
const NESTINGS = [
  ["list items", one_deeper_each_line((level) => "  ".repeat(level) + `- 第${level}层`), 30],
  ["numbered list items on one line", (depth) => "1. ".repeat(depth), 30],
  ["quotes", one_deeper_each_line((level) => ">".repeat(level + 1) + ` 第${level}层`), 31],
  ["quotes and list items in turn", (depth) => "> - ".repeat(depth / 2), 30],
];

// The application's window is never narrower than this.
const NARROWEST_WINDOW = Object.freeze({ width: 360, height: 600 });

const INNERMOST_TEXT = "最里层的文字也要留出至少半栏的宽度，读起来才不会一字一行。";

describe("nested quotes and lists in a result", () => {
  const suite = built_page_suite();

  async function open_result(text, viewport) {
    const page = await signed_in_with_results(suite, [{ id: "t-nested", result: text }], { viewport });
    await go(page, "/results/t-nested");
    return page;
  }

  // The width of the block holding the innermost text beside the Markdown column's, and how many
  // quotes and lists are around it (so the text was read as Markdown, not drawn as plain text).
  async function innermost(page) {
    const holder = page.locator(".cv-result-body .markdown :is(li, p)", { hasText: INNERMOST_TEXT }).last();
    await holder.waitFor();
    return holder.evaluate((block) => {
      const content_width = (element) => {
        const style = getComputedStyle(element);
        return element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      };
      const column = block.closest(".markdown");
      let containers = 0;
      for (let parent = block.parentElement; parent !== column; parent = parent.parentElement) {
        if (parent.matches("ul, ol, blockquote")) containers += 1;
      }
      const column_box = column.getBoundingClientRect();
      const box = block.getBoundingClientRect();
      return {
        column: content_width(column),
        text: content_width(block),
        inside: box.left >= column_box.left - 0.5 && box.right <= column_box.right + 0.5,
        containers,
      };
    });
  }

  for (const [screen, viewport] of [
    ["a wide screen", DESKTOP],
    ["a phone", PHONE],
    ["the narrowest window", NARROWEST_WINDOW],
  ]) {
    for (const [name, nested, depth] of NESTINGS) {
      it(`keeps half the column for the innermost of ${depth} nested ${name} on ${screen}`, async () => {
        const page = await open_result(`${nested(depth)} ${INNERMOST_TEXT}`, viewport);
        const { column, text, inside, containers } = await innermost(page);
        assert.ok(containers >= depth, `the text lies in ${containers} quotes and lists`);
        assert.ok(text >= column / 2, `the innermost text is ${text}px wide in a column of ${column}px`);
        assert.ok(inside, "the innermost text stays within the column");
      });
    }
  }

  // Three levels, each starting at least `step` pixels right of the one around it.
  for (const [name, nested, selector, step] of [
    ["list items", NESTINGS[0][1], "li", 30],
    ["quotes", NESTINGS[2][1], "blockquote", 15],
  ]) {
    it(`indents a few levels of nested ${name} as before`, async () => {
      const page = await open_result(`${nested(3)} ${INNERMOST_TEXT}`, DESKTOP);
      const blocks = page.locator(`.cv-result-body .markdown ${selector}`);
      await blocks.nth(2).waitFor();
      const lefts = await blocks.evaluateAll((elements) =>
        elements.map((element) => element.getBoundingClientRect().left),
      );
      assert.equal(lefts.length, 3);
      assert.ok(lefts[1] - lefts[0] >= step && lefts[2] - lefts[1] >= step, `${name} start at ${lefts.join(", ")}`);
    });
  }
});
