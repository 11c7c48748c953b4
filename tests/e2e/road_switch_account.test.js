// Switching accounts in the real application: the member signs out and a teacher signs in on the
// same page; nothing of the member is left on screen or in the page's storage.

import assert from "node:assert/strict";
import { test } from "node:test";
import { add_account, DEMO_ACCOUNT } from "../service/service_state.js";
import { openRoute, press, waitForElement, waitForHeading } from "./support/page.js";
import { walkRoad } from "./support/road.js";
import { signIn, signInHeading } from "./support/sign_in_page.js";

const TEACHER = { phone: "13900000001", password: "secret2", username: "13900000001", name: "林老师", role: "teacher" };

/** Everything the page keeps: its text on screen and each storage entry as "key=value". */
function pageTraces(app) {
  return app.execute(() => {
    const entries = (storage) => Object.keys(storage).map((key) => `${key}=${storage.getItem(key)}`);
    return { text: document.body.innerText, stored: [...entries(localStorage), ...entries(sessionStorage)] };
  });
}

test("after signing out, the next account sees nothing of the first on screen or in storage", async () => {
  await walkRoad(
    async ({ app, service, account }) => {
      await openRoute(app, "/results");
      const member = await pageTraces(app);
      assert.match(member.text, /演示门店/, "the member's own name is shown while signed in");

      await press(app, "退出登录");
      await waitForHeading(app, signInHeading);
      await signIn(app, TEACHER);
      assert.equal(await waitForElement(app, ".app-shell .user strong"), TEACHER.name);

      const teacher = await pageTraces(app);
      assert.doesNotMatch(teacher.text, /演示门店/);
      const left = teacher.stored.filter((entry) => entry.includes(account.id) || entry.includes(DEMO_ACCOUNT.phone));
      assert.deepEqual(left, [], "no storage entry names the first account");
      assert.equal(service.state.sessions.size, 1, "the member's session ended with the sign-out");
    },
    { prepare: (service) => add_account(service.state, TEACHER) },
  );
});
