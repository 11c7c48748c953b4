// A result whose text the fake service changes at every read of it, opened in the built page.
import { update_account } from "../../../tests/service/service_state.js";
import { ACCEPTED_CONSENT, go, script_task as task, SCRIPT_TOOL } from "./support.js";

/** Opens the result `id` (of `suite`, a `built_page_suite`) whose text is `text_at(reads)` at every
 *  read of it. Gives the page, the count of reads so far, and `stop` to leave the text as it is. */
export async function open_changing_result(suite, id, text_at) {
  const account = await suite.set_account({});
  await suite.set_account({
    consent: ACCEPTED_CONSENT,
    expires: Date.now() + 30 * 86_400_000,
    me: {
      modules: [SCRIPT_TOOL],
      profiles: [
        { id: `profile-${account}`, name: "老街花店", data: { industry: "花店", city: "成都", priceRange: "100元" } },
      ],
    },
  });
  const record = task({ id, result: text_at(0), profile_id: `profile-${account}` });
  // Larger than the service takes in one request body: handed to it in the same process.
  update_account(suite.service.state, undefined, { tasks: [record] });
  let reads = 0;
  const changing = (request) => {
    if (request.status !== undefined || request.pathname !== "/api/task") return;
    reads += 1;
    record.result = text_at(reads);
  };
  suite.service.listeners.add(changing);
  const page = await suite.signed_in({ viewport: { width: 1180, height: 800 } });
  await go(page, `/results/${id}`);
  return { page, reads: () => reads, stop: () => suite.service.listeners.delete(changing) };
}

/** Brings the pointer onto `locator`'s element as a member does, again if the text changed on the
 *  way there, and gives the point it rests on: there the page holds the element still. */
export async function pointer_onto(page, locator) {
  for (;;) {
    await locator.scrollIntoViewIfNeeded();
    const box = await locator.boundingBox();
    if (!box) continue;
    const point = [box.x + box.width / 2, box.y + box.height / 2];
    await page.mouse.move(...point);
    if (await locator.evaluate((element, [x, y]) => element.contains(document.elementFromPoint(x, y)), point)) {
      return point;
    }
  }
}

/** Presses and releases the mouse where the pointer rests on `locator`'s element, as a member clicks
 *  while the text changes, again until both met that element: on a busy machine the page may move a
 *  control by a frame between the two. That it stays under a resting pointer in every frame drawn is
 *  checked on its own. */
export async function click_at_rest(page, locator) {
  for (;;) {
    await pointer_onto(page, locator);
    await locator.evaluate((element) => {
      window.__click_met = new Promise((resolve) => {
        let pressed = false;
        const options = { once: true, capture: true };
        addEventListener("pointerdown", (event) => (pressed = element.contains(event.target)), options);
        addEventListener("pointerup", (event) => resolve(pressed && element.contains(event.target)), options);
      });
    });
    await page.mouse.down();
    await page.mouse.up();
    if (await page.evaluate(() => window.__click_met)) return;
  }
}
