// The learning and teaching roads in the real application: a member writes a note, leaves the
// learning page with it unsent, comes back to the draft the service kept and saves it as the note; an
// update offered meanwhile waits for the note; a teacher's lesson draft is saved to the service as it
// is typed.

import assert from "node:assert/strict";
import { test } from "node:test";
import { update_account } from "../service/service_state.js";
import { clickXpath, labelledField, openRoute, typeInto, waitForXpath, xpathText } from "./support/page.js";
import { walkRoad } from "./support/road.js";
import { received } from "./support/service.js";
import { UPDATE_MANIFEST, updateDialog } from "./support/update_offer.js";

const NOTE = "先写三件门店特色";
const button = (text) => `(//button[normalize-space(.)=${xpathText(text)}])[1]`;
const shown = (text) => `//*[contains(text(),${xpathText(text)})]`;
const noteArea = labelledField("今天学到了什么", { tag: "textarea" });

/** Opens the learning page once its lessons' texts are drawn: they come after the page, and a click
 *  aimed before then could land where a button is pushed down to. */
async function openLearning(app) {
  await openRoute(app, "/learning");
  await waitForXpath(app, `//p[normalize-space(.)=${xpathText("用一分钟介绍你的招牌服务。")}]`);
}

test("a member's note draft is kept across leaving the learning page and saved as the note", async () => {
  await walkRoad(async ({ app, service }) => {
    await openLearning(app);
    await clickXpath(app, button("写笔记 / 记录卡壳点"));
    await typeInto(app, noteArea, NOTE);
    await waitForXpath(app, shown("草稿已保存，可在重新打开后恢复"));

    await openRoute(app, "/home");
    await waitForXpath(app, "//h1");
    await openLearning(app);
    await clickXpath(app, button("继续第1天笔记 · 找准你的门店定位"));
    await waitForXpath(app, `(${noteArea})[.=${xpathText(NOTE)}]`);

    await clickXpath(app, button("保存笔记"));
    await waitForXpath(app, shown("学习笔记已保存"));
    const [note] = received(service, "POST", "/api/note");
    assert.equal(note.status, 200);
    assert.equal(note.body.content, NOTE);
    assert.ok(received(service, "POST", "/api/note-draft").length >= 1, "the draft went to the service");
  });
});

test("an update waits for an unsaved note: its dialog gives way to the note and the update's warning", async () => {
  await walkRoad(
    async ({ app, service }) => {
      // The offer opens by itself once signed in; the member puts it off and writes a note.
      await clickXpath(app, `${updateDialog}[@open]//button[normalize-space(.)='稍后更新']`);
      await openLearning(app);
      await clickXpath(app, button("写笔记 / 记录卡壳点"));
      await typeInto(app, noteArea, NOTE);
      await waitForXpath(app, shown("草稿已保存，可在重新打开后恢复"));
      await openRoute(app, "/home");

      await clickXpath(app, button("查看并更新"));
      await clickXpath(app, `${updateDialog}[@open]//button[normalize-space(.)='立即更新']`);
      await waitForXpath(app, shown("学习笔记尚未保存，请保存或明确放弃本次填写后再更新。"));
      assert.equal(await app.execute(() => document.querySelector("dialog.client-update-dialog").open), false);
      await waitForXpath(app, `(${noteArea})[.=${xpathText(NOTE)}]`);

      // The note's controls are reachable: nothing covers them.
      await clickXpath(app, button("保存笔记"));
      await waitForXpath(app, shown("学习笔记已保存"));
      assert.equal(received(service, "POST", "/api/note")[0]?.body.content, NOTE);
    },
    { prepare: (service) => service.script(UPDATE_MANIFEST) },
  );
});

test("a teacher's lesson draft is saved to the service as it is typed", async () => {
  await walkRoad(
    async ({ app, service }) => {
      await openRoute(app, "/learning");
      const panel = `//*[contains(@class,'panel')][.//h2[normalize-space(.)='准备与发布课程']]`;
      await typeInto(app, labelledField("第几天", { scope: panel }), "5");
      await typeInto(app, labelledField("课程标题", { scope: panel }), "第五天：拍探店");
      await typeInto(app, labelledField("课程内容", { scope: panel, tag: "textarea" }), "先拍门头，再拍招牌菜。");
      await waitForXpath(app, shown("草稿已保存，可在重新打开后恢复"));
      const saved = received(service, "POST", "/api/lesson-draft").at(-1);
      assert.equal(saved.status, 200);
      assert.equal(saved.body.day, "5");
      assert.match(JSON.stringify(saved.body), /第五天：拍探店/);
      assert.match(JSON.stringify(saved.body), /先拍门头，再拍招牌菜。/);
    },
    {
      prepare: (service, account) => update_account(service.state, account.phone, { role: "teacher", name: "周经理" }),
    },
  );
});
