// The service's texts and lists outside the result page, in the built page in Chromium against the
// fake service, in every shape the service may send: a conversation message (plain text), a step's
// review and evidence notes, topic candidates and a conversation's topic list. Each opens with its
// beginning drawn, its end drawn once the reader goes there, and only the part near the screen drawn:
// fewer elements than the whole would take, by far.
import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { describe, it } from "node:test";
import { first_scope_of, seed_workflow as seed_completed_step } from "../../../tests/service/areas/workflow.js";
import { ACCEPTED_CONSENT, built_page_suite, DESKTOP, go } from "./support.js";

const repeat = (count, make) => Array.from({ length: count }, (_, index) => make(index));
// Lines of `line(i)` up to about `chars` characters in all.
const lines_up_to = (chars, line) => {
  const lines = [];
  for (let size = 0, index = 0; size < chars; index += 1) {
    lines.push(line(index));
    size += lines.at(-1).length + 1;
  }
  return lines.join("\n");
};

// Messages of every shape, each at the size the service may send, its first and last words plain.
const MESSAGES = [
  ["364 KB indented 600 levels", lines_up_to(364_000, (i) => "  ".repeat(600) + `第${i}行`)],
  ["4 MB indented 2,000 levels", lines_up_to(4_000_000, (i) => "\t".repeat(2_000) + `第${i}行`)],
  ["6 MiB of lines", lines_up_to(6 * 1024 * 1024, (i) => `line ${i}: plain words of a long message`)],
  ["50,000 links", repeat(50_000, (i) => `https://example.com/page/${i}`).join(" ")],
  ["1 MB on one line, with emoji and CRLF around it", "\r\n" + "一行很长的文字😀".repeat(125_000) + "\r\n"],
];
// Messages whose whole drawing is far over the bound below: every wide blank stretch is drawn as two
// elements of its own, so only drawing near the view keeps them within it.
const WIDE_BLANK = " ".repeat(80);
const FAR_OVER = [
  ["20,000 lines, each with a wide blank", lines_up_to(1_800_000, (i) => `第${i}行${WIDE_BLANK}行尾`)],
  ["one line of 15,000 wide blanks, CR line ends around it", "\r" + `词${WIDE_BLANK}`.repeat(15_000) + "\r"],
];
// The elements a message takes drawn whole: its runs and two for each wide blank stretch.
const whole_elements = (text) => text.length / 2_000 + 2 * (text.match(/ {65,}/g) ?? []).length;
const BEGIN = "开头标记";
const END = "结尾标记";
// The most elements a place may draw, whatever the length of what it shows.
const MOST_ELEMENTS = 5_000;

const elements = (page) => page.evaluate(() => document.querySelectorAll("body *").length);

// In the page: whether `wanted` is drawn inside the element of `where`, on screen. With `move`, a
// text drawn off screen is scrolled towards, and one not drawn by bringing the element's end into view.
function seen_in_page([where, wanted, move]) {
  const box = document.querySelector(where);
  if (!box) return false;
  const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const at = node.data.indexOf(wanted);
    if (at < 0) continue;
    const range = document.createRange();
    range.setStart(node, at);
    range.setEnd(node, at + wanted.length);
    const { top, bottom, height } = range.getBoundingClientRect();
    if (height > 0 && top >= 0 && bottom <= innerHeight) return true;
    if (!move) return false;
    let scroller = node.parentElement;
    while (scroller && !/auto|scroll/.test(getComputedStyle(scroller).overflowY)) scroller = scroller.parentElement;
    (scroller ?? document.scrollingElement).scrollTop += top - innerHeight / 2;
    return false;
  }
  if (move) box.scrollIntoView({ block: "end" });
  return false;
}

// Scrolls, a frame at a time, until `text` is drawn inside the element of `selector` and on
// screen, again while what is drawn there changes height.
const reach = (page, selector, text) => page.waitForFunction(seen_in_page, [selector, text, true], { polling: "raf" });

const on_screen = (page, selector, text) => page.evaluate(seen_in_page, [selector, text, false]);

// The most characters that one block of `selector` lays out.
const largest_block = (page, selector) =>
  page.evaluate((where) => {
    let most = 0;
    for (const element of document.querySelector(where).querySelectorAll("*")) {
      const holds_text = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE);
      if (holds_text && getComputedStyle(element).display === "block") most = Math.max(most, element.innerText.length);
    }
    return most;
  }, selector);

describe("the service's texts and lists, drawn near the view", () => {
  const suite = built_page_suite();

  // The member with their store scope as the guided catalogue lists it.
  const scope = () => {
    const account = [...suite.service.state.accounts.values()].find((entry) => entry.phone === "13800000000");
    return { account, ...first_scope_of(account) };
  };
  const seed_workflow = (member, output, options) =>
    seed_completed_step(suite.service.state, member.account, member, output, options);

  // One conversation a text, its one message the text between two marks.
  function seed_messages(texts) {
    const { account, profileId, platformAccountId } = scope();
    account.conversations = texts.map(([name, text]) => ({
      id: randomUUID(),
      title: name,
      profileId,
      platformAccountId,
      messages: [{ id: randomUUID(), role: "user", text: `${BEGIN}\n${text}\n${END}` }],
      tasks: [],
      updated: Date.now(),
    }));
    return account;
  }

  async function guided_member() {
    await suite.set_account({ me: { newTaskRoute: "prompt-r1" }, consent: ACCEPTED_CONSENT });
    return suite.signed_in({ viewport: DESKTOP });
  }

  it("opens a conversation message of every shape with its beginning, lays it out in runs and reaches its end", async () => {
    const page = await guided_member();
    const account = seed_messages(MESSAGES);
    const message = ".conversation-message.user";

    for (const [index, [name]] of MESSAGES.entries()) {
      await go(page, "/conversations/" + account.conversations[index].id);
      await page.locator(message).getByText(BEGIN).waitFor();
      assert.ok((await elements(page)) < MOST_ELEMENTS, `${name}: the beginning draws few elements`);
      assert.ok(
        (await largest_block(page, message)) <= 2_000,
        `${name}: laid out in blocks of at most 2,000 characters`,
      );
      await reach(page, message, END);
      assert.ok((await elements(page)) < MOST_ELEMENTS, `${name}: the end draws few elements`);
      assert.ok((await largest_block(page, message)) <= 2_000, `${name}: the end is laid out in small blocks too`);
    }
  });

  it("draws a message whose whole drawing is far over the bound near the view only, and reaches its end", async () => {
    const page = await guided_member();
    const account = seed_messages(FAR_OVER);
    const message = ".conversation-message.user";

    for (const [index, [name, text]] of FAR_OVER.entries()) {
      assert.ok(whole_elements(text) > 4 * MOST_ELEMENTS, `${name}: drawn whole it takes ${whole_elements(text)}`);
      await go(page, "/conversations/" + account.conversations[index].id);
      await page.locator(message).getByText(BEGIN).waitFor();
      assert.ok((await elements(page)) < MOST_ELEMENTS, `${name}: the beginning draws few elements`);
      await reach(page, message, END);
      assert.ok((await elements(page)) < MOST_ELEMENTS, `${name}: the end draws few elements`);
      assert.equal(await on_screen(page, message, BEGIN), false, `${name}: the beginning is no longer drawn on screen`);
    }
  });

  it("copies a message selected from its first character to its last whole, every character as sent", async () => {
    const page = await guided_member();
    await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
    const { account, profileId, platformAccountId } = scope();
    const shapes = [MESSAGES[0], MESSAGES[4]];
    account.conversations = shapes.map(([name, text]) => ({
      id: randomUUID(),
      title: name,
      profileId,
      platformAccountId,
      messages: [{ id: randomUUID(), role: "assistant", text: `${BEGIN}\n${text}\n${END}` }],
      tasks: [],
      updated: Date.now(),
    }));
    const message = ".conversation-message.assistant";

    for (const [index, [name, text]] of shapes.entries()) {
      await go(page, "/conversations/" + account.conversations[index].id);
      await page.locator(message).getByText(BEGIN).waitFor();
      // The selection starts before the first character, the reader goes to the end and extends it.
      await page.evaluate((where) => {
        const first = document.querySelector(where + " > span").nextElementSibling;
        document.getSelection().setBaseAndExtent(first, 0, first, 0);
      }, message);
      await reach(page, message, END);
      await page.evaluate(
        ([where, last]) => {
          const walker = document.createTreeWalker(document.querySelector(where), NodeFilter.SHOW_TEXT);
          let end = null;
          for (let node = walker.nextNode(); node; node = walker.nextNode()) if (node.data.includes(last)) end = node;
          document.getSelection().extend(end, end.data.indexOf(last) + last.length);
        },
        [message, END],
      );
      await page.keyboard.press("Control+C");
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(copied.length, BEGIN.length + text.length + END.length + 2, `${name}: every character copied`);
      assert.ok(copied === `${BEGIN}\n${text}\n${END}`, `${name}: copied as sent`);
    }
  });

  it("draws a step's 50,000 review notes, 20,000 evidence notes and a 3 MiB note near the view", async () => {
    const page = await guided_member();
    const member = scope();
    const notes = seed_workflow(member, {
      reviewNotes: repeat(50_000, (i) => (i === 0 ? BEGIN : i === 49_999 ? END : `核对提示${i}`)),
      evidenceNotes: repeat(20_000, (i) => ({
        quote: `依据${i}`,
        note: i === 0 ? "开头依据" : i === 19_999 ? "结尾依据" : `说明${i}`,
      })),
    });
    const long = seed_workflow(member, {
      reviewNotes: ["第一条", `${BEGIN}\n${lines_up_to(3 * 1024 * 1024, (i) => `第${i}行核对说明`)}\n${END}`],
    });

    await go(page, "/prompt-r1/workflows/" + notes.id);
    const review = ".r1-callout";
    await page.locator(review).getByText(BEGIN, { exact: true }).waitFor();
    assert.ok((await elements(page)) < MOST_ELEMENTS, "review notes: the beginning draws few elements");
    await reach(page, review, END);
    assert.ok((await elements(page)) < MOST_ELEMENTS, "review notes: the end draws few elements");

    await page.getByText("查看依据与资料范围").click();
    await reach(page, ".r1-evidence", "开头依据");
    await reach(page, ".r1-evidence", "结尾依据");
    await page.locator(".r1-evidence").getByText("依据19999", { exact: true }).waitFor();
    assert.ok((await elements(page)) < MOST_ELEMENTS, "evidence notes: the end draws few elements");

    await go(page, "/prompt-r1/workflows/" + long.id);
    await page.locator(review).getByText(BEGIN).waitFor();
    assert.ok((await largest_block(page, review)) <= 2_000, "a long note is laid out in small blocks");
    await reach(page, review, END);
    assert.ok((await elements(page)) < MOST_ELEMENTS, "a long note: its end draws few elements");
  });

  it("draws 600 topic candidates of 9 KB near the view, in the guided page and in a conversation", async () => {
    const page = await guided_member();
    const member = scope();
    const topics = repeat(600, (i) => ({
      topicId: `t-${i}`,
      title: `选题${i}`,
      hook: i === 0 ? BEGIN : i === 599 ? END : `开头${i}`,
      audience: "附近居民",
      points: repeat(30, (p) => `要点${p}：` + "选题的内容要点说明，".repeat(28)),
      duration: 30,
      priority: 1,
      reason: "引流",
      category: "reach",
    }));
    const workflow = seed_workflow(
      member,
      { data: { topics, categoryCounts: [600, 0, 0] } },
      { workflow_state: "awaiting_user", actions: ["select_topic", "cancel"] },
    );

    await go(page, "/prompt-r1/workflows/" + workflow.id);
    const choice = ".r1-selection";
    await page.locator(choice).getByText(BEGIN).waitFor();
    assert.ok((await elements(page)) < MOST_ELEMENTS, "candidates: the beginning draws few elements");
    await reach(page, choice, END);
    assert.ok((await elements(page)) < MOST_ELEMENTS, "candidates: the end draws few elements");
    // The last candidate is chosen and confirmed as any other.
    // What the reader went to stays on screen while the texts around it are read and drawn.
    await page
      .locator(choice + " .markdown:not([aria-busy])")
      .last()
      .waitFor();
    assert.ok(await on_screen(page, choice, END), "candidates: the end stays on screen once drawn");
    await page.getByRole("radio", { name: /选题599/ }).check();
    await page.getByRole("button", { name: "确认这条选题" }).click();
    const [select] = await suite.received("POST", "/api/prompt-r1/workflow/action");
    assert.equal(select.body.topicId, "t-599");

    const { account, profileId, platformAccountId } = member;
    const shown = seed_workflow(member, { data: { topics, categoryCounts: [600, 0, 0] } });
    const asked = randomUUID();
    account.conversations = [
      {
        id: randomUUID(),
        title: "选题",
        profileId,
        platformAccountId,
        messages: [{ id: asked, role: "user", text: "做600条选题" }],
        tasks: [
          {
            taskId: shown.steps[0].taskId,
            workflowId: shown.id,
            toolId: "M04-01",
            status: "completed",
            sourceMessageId: asked,
          },
        ],
        updated: Date.now(),
      },
    ];
    await go(page, "/conversations/" + account.conversations[0].id);
    const list = ".conversation-topics";
    await page.locator(list).getByText(BEGIN).waitFor();
    assert.ok((await elements(page)) < MOST_ELEMENTS, "topic list: the beginning draws few elements");
    await reach(page, list, END);
    assert.ok((await elements(page)) < MOST_ELEMENTS, "topic list: the end draws few elements");
  });
});
