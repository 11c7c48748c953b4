// Texts, clicks and copies for the browser tests that select in a result.
import assert from "node:assert/strict";

const BODY = ".cv-result-body .markdown";

/** A text of `count` blocks `block(number)` and `tail` after them, and where each block begins. */
export function blocks_of(count, block, tail = "") {
  const starts = [];
  let at = 0;
  const parts = Array.from({ length: count }, (_, index) => {
    const part = block(index + 1);
    starts[index + 1] = at;
    at += part.length + 2;
    return part;
  });
  return { text: parts.join("\n\n") + tail, starts };
}

/** What Ctrl+C puts on the clipboard. */
export async function copied(page) {
  await page.keyboard.press("Control+C");
  return page.evaluate(() => navigator.clipboard.readText());
}

/** Clicks before the character `at` characters into `needle`, drawn in the `holder` that says
 *  `marker`, with `modifier` held; again until the selection's end lands there (the page may move
 *  the block by a frame as it draws around it). */
export async function click_in(page, { holder, marker, needle, at }, modifier) {
  for (let tries = 0; ; tries += 1) {
    const point = await page.evaluate(
      ([body, selector, mark, drawn, into]) => {
        const element = [...document.querySelectorAll(`${body} ${selector}`)].find((each) =>
          each.textContent.includes(mark),
        );
        element.scrollIntoView({ block: "nearest" });
        const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
        let node = walker.nextNode();
        while (!node.data.includes(drawn)) node = walker.nextNode();
        const range = document.createRange();
        const offset = node.data.indexOf(drawn) + into;
        range.setStart(node, offset);
        range.setEnd(node, offset + 1);
        const box = range.getBoundingClientRect();
        window.__aimed = { node, offset };
        return [box.left + 1, box.top + box.height / 2];
      },
      [BODY, holder, marker, needle, at],
    );
    if (modifier) await page.keyboard.down(modifier);
    await page.mouse.click(...point);
    if (modifier) await page.keyboard.up(modifier);
    const landed = await page.evaluate(() => {
      const selection = document.getSelection();
      return selection.focusNode === window.__aimed.node && selection.focusOffset === window.__aimed.offset;
    });
    if (landed) return;
    assert.ok(tries < 10, `a click lands in "${marker}"`);
  }
}
