// A member opens, in the real application, a result of a million one-character paragraphs (3.0 M
// characters, well under the size cap): at its own heights it would be taller than WebKit lays out a
// box (33,554,432 px), so its gaps are laid out at a share of their room. The scroller at its foot,
// End and Ctrl+End each take the member to the text's last line, and a scroller at its middle shows
// the middle of the text.

import assert from "node:assert/strict";
import { test } from "node:test";
import { By, Key } from "selenium-webdriver";
import { watch_rest } from "../../web/tests/browser/long_result.js";
import { DEMO_ACCOUNT } from "../service/service_state.js";
import { holdingTasks, scriptTask } from "./support/member_fixtures.js";
import { openRoute, waitForXpath } from "./support/page.js";
import { walkRoad } from "./support/road.js";

const ENGINE_LIMIT_PX = 33_554_432;
const LETTERS = [..."abcdefghijklmnopqrstuvwxyz"];
const PARAGRAPHS = 1_000_000;
// Each paragraph a letter, the last one a mark of its own.
const TEXT = [...Array.from({ length: PARAGRAPHS - 1 }, (_, at) => LETTERS[at % LETTERS.length]), "末"].join("\n\n");
const TASK = scriptTask({ id: "0b4c9d2e-31aa-4c1e-8f2d-5a6b7c8d9e93", input: { topic: "段落" }, result: TEXT });

// In the page: where the screen is: the scroller's height, whether it shows the text's end (the
// scroller at its foot and the last paragraph at the foot of the text's box) and where the first
// paragraph on screen begins in the text.
function screen() {
  const scroller = document.querySelector(".main-shell");
  const body = document.querySelector(".cv-result-body .markdown");
  const paragraphs = [...body.querySelectorAll("p")];
  const end = paragraphs.at(-1);
  const foot = body.getBoundingClientRect().bottom - (end?.getBoundingClientRect().bottom ?? -Infinity);
  const { top } = scroller.getBoundingClientRect();
  const first = paragraphs.find((paragraph) => paragraph.getBoundingClientRect().top >= top);
  return {
    top: scroller.scrollTop,
    foot_at: scroller.scrollHeight - scroller.clientHeight,
    last: end?.textContent,
    below_last: foot,
    height: scroller.scrollHeight,
    end:
      end?.textContent === "末" && foot < 32 && scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1,
    at: Number(first?.dataset.at ?? -1),
  };
}

// Where the screen is once the scroller rests (`watch_rest`), after what `act` does: a scroll the page
// made, or a key pressed.
async function settle(app, act = null) {
  await app.execute(watch_rest, act !== null);
  if (act) await act();
  await app.executeAsync((done) => window.__rest.then(done));
  return app.execute(screen);
}

const scrollTo = (app, share) =>
  app.execute((share) => {
    const scroller = document.querySelector(".main-shell");
    scroller.scrollTop = (scroller.scrollHeight - scroller.clientHeight) * share;
  }, share);

test("the end of a result taller than WebKit lays out is reached by the scroller, End and Ctrl+End", async (t) => {
  await walkRoad(
    async ({ app }) => {
      await openRoute(app, `/results/${TASK.id}`);
      await waitForXpath(app, `//*[contains(@class, "cv-result-body")]//p[.="a"]`);
      const missed = [];
      const heights = [];
      const reached = (how, screen) => {
        heights.push(screen.height);
        if (!screen.end || screen.height >= ENGINE_LIMIT_PX) missed.push(`${how}: ${JSON.stringify(screen)}`);
      };
      await settle(app);
      await scrollTo(app, 0.5);
      const middle = await settle(app);
      // Heights differ with the letters' shapes only: the middle of the scroller is near the text's.
      if (Math.abs(middle.at / TEXT.length - 0.5) > 0.05) missed.push(`the middle: ${JSON.stringify(middle)}`);
      await scrollTo(app, 1);
      reached("the scroller at its foot", await settle(app));
      for (const [name, key] of [
        ["End", Key.END],
        ["Ctrl+End", Key.chord(Key.CONTROL, Key.END)],
      ]) {
        await scrollTo(app, 0);
        await settle(app);
        const first = await app.call(
          app.driver.findElement(By.xpath(`//*[contains(@class, "cv-result-body")]//p[.="b"]`)),
          "finding a paragraph",
        );
        await app.call(first.click(), "clicking in the text");
        const press = () => app.call(app.driver.actions().sendKeys(key).perform(), `pressing ${name}`);
        reached(name, await settle(app, press));
      }
      t.diagnostic(`the scroller's heights: ${heights.join(", ")} px`);
      assert.deepEqual(missed, []);
    },
    { prepare: (service) => holdingTasks(service, DEMO_ACCOUNT.phone, [TASK]) },
  );
});
