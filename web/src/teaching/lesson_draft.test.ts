// @vitest-environment node
import type { LessonRecord } from "../learning/learning_records";
import { lessonToDraft, readLessonDay, readLessonDraft, sameLessonDraft, toggleRecommended } from "./lesson_draft";
import { LessonDraftStore, lessonDraftKey } from "./lesson_draft_store";
import { confirmationLabel, hasNewerLesson, lessonEditorNote, submitText } from "./lesson_publishing";
import { draftShortcuts } from "./lesson_shortcuts";

const lesson: LessonRecord = {
  id: "l1",
  class_id: "c1",
  day: 3,
  title: "标题",
  content: "内容",
  recommended: ["P01", "P04"],
  status: "published",
  version: 4,
};

describe("lesson drafts", () => {
  it("start from the lesson, or empty at version 0 without one", () => {
    expect(lessonToDraft(lesson)).toEqual({
      title: "标题",
      content: "内容",
      recommended: ["P01", "P04"],
      lessonVersion: 4,
    });
    expect(lessonToDraft(undefined)).toEqual({ title: "", content: "", recommended: [], lessonVersion: 0 });
  });

  const base = lessonToDraft(lesson);
  it.each([
    ["the same", base, true],
    ["another title", { ...base, title: "x" }, false],
    ["another version", { ...base, lessonVersion: 5 }, false],
    ["tools in another order", { ...base, recommended: ["P04", "P01"] }, false],
    ["one tool fewer", { ...base, recommended: ["P01"] }, false],
  ])("compare %s", (_name, other, same) => {
    expect(sameLessonDraft(base, other)).toBe(same);
  });

  it("append ticked tools and drop unticked ones", () => {
    const ticked = toggleRecommended(base, "P11", true);
    expect(ticked.recommended).toEqual(["P01", "P04", "P11"]);
    expect(toggleRecommended(ticked, "P01", false).recommended).toEqual(["P04", "P11"]);
  });

  it.each([
    ["1", 1],
    ["21", 21],
    ["0", null],
    ["22", null],
    ["2.5", null],
    ["", null],
  ])("the day field %j gives %j", (text, day) => {
    expect(readLessonDay(text)).toBe(day);
  });

  it("read only well-formed stored drafts", () => {
    expect(readLessonDraft(base)).toEqual(base);
    expect(readLessonDraft(null)).toBeNull();
    expect(readLessonDraft({ ...base, recommended: [1] })).toBeNull();
    expect(readLessonDraft({ ...base, lessonVersion: "4" })).toBeNull();
  });
});

describe("lesson publishing states", () => {
  it.each([
    [{ published: false, confirmed: false, saving: false }, "保存草稿"],
    [{ published: false, confirmed: true, saving: false }, "确认发布"],
    [{ published: true, confirmed: false, saving: false }, "保存修改草稿"],
    [{ published: true, confirmed: true, saving: false }, "确认更新课程"],
    [{ published: true, confirmed: true, saving: true }, "正在保存…"],
  ])("%j reads %s", (state, text) => {
    expect(submitText(state)).toBe(text);
  });

  it("tell the teacher what publishing changes", () => {
    expect(lessonEditorNote(true)).toContain("学员继续看到原版");
    expect(lessonEditorNote(false)).toContain("检查并确认后才发布到班级");
    expect(confirmationLabel(true)).toBe("我已检查，确认更新已发布课程");
    expect(confirmationLabel(false)).toBe("我已检查，确认发布到所选班级");
  });

  it.each([
    [undefined, 0, false],
    [4, 4, false],
    [5, 4, true],
  ])("a lesson at version %j over a draft of %d is newer: %j", (lessonVersion, draftVersion, newer) => {
    expect(hasNewerLesson(lessonVersion, draftVersion)).toBe(newer);
  });
});

describe("the shortcuts to drafts", () => {
  const classes = [
    { id: "c1", title: "一班" },
    { id: "c2", title: "二班" },
  ];
  it("list each class and day once, listed classes only, the service's first", () => {
    const shortcuts = draftShortcuts(
      classes,
      [{ class_id: "c2", day: 3 }, { class_id: "gone", day: 1 }, "junk"],
      [
        { classId: "c1", day: 1 },
        { classId: "c2", day: 3 },
      ],
    );
    expect(shortcuts).toEqual([
      { classId: "c2", classTitle: "二班", day: 3 },
      { classId: "c1", classTitle: "一班", day: 1 },
    ]);
  });
});

describe("the page-wide lesson draft store", () => {
  const draft = lessonToDraft(undefined);

  it("reports unsaved writing only for an account's kept drafts with pending changes", () => {
    const store = new LessonDraftStore();
    const mine = lessonDraftKey("me", "c1", 1);
    const closed = lessonDraftKey("me", "c1", 2);
    store.register(mine, { flush: async () => 1, pending: () => true });
    store.register(closed, { flush: async () => 1, pending: () => true });
    expect(store.hasUnsaved("me")).toBe(false);
    store.keep(closed, draft);
    expect(store.hasUnsaved("me")).toBe(true);
    expect(store.hasUnsaved("other")).toBe(false);
    expect(store.keptPlaces("me")).toEqual([{ classId: "c1", day: 2 }]);
  });

  it("flushes kept drafts in order and stops at the first failure", async () => {
    const store = new LessonDraftStore();
    const flushed: number[] = [];
    for (const day of [1, 2, 3]) {
      const key = lessonDraftKey("me", "c1", day);
      store.keep(key, draft);
      store.register(key, {
        flush: async () => {
          flushed.push(day);
          if (day === 2) throw new Error("草稿尚未保存");
        },
        pending: () => false,
      });
    }
    await expect(store.flush("me")).rejects.toThrow("草稿尚未保存");
    expect(flushed).toEqual([1, 2]);
  });

  it("forgets one account's drafts and editors, not another's", async () => {
    const store = new LessonDraftStore();
    const flush = vi.fn(async () => 1);
    for (const account of ["me", "other"]) {
      const key = lessonDraftKey(account, "c1", 1);
      store.keep(key, draft);
      store.register(key, { flush, pending: () => true });
    }
    store.forget("me");
    expect(store.keptPlaces("me")).toEqual([]);
    expect(store.hasUnsaved("other")).toBe(true);
    await store.flush("me");
    expect(flush).not.toHaveBeenCalled();
  });
});
