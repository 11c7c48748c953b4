// @vitest-environment node
import { newNoteEditorState } from "./note_draft";
import { UnsavedNoteStore } from "./unsaved_note_store";

const state = (account: string, lesson: string, content: string) => ({
  ...newNoteEditorState(account, "e1", lesson, null),
  content,
});

describe("the unsaved-note store", () => {
  it("keeps changed notes per account in order and forgets text typed back to its baseline", () => {
    const store = new UnsavedNoteStore();
    store.write(state("a1", "l2", "第二课"));
    store.write(state("a2", "l1", "别的账号"));
    store.write(state("a1", "l1", "第一课"));
    expect(store.first("a1")?.lessonId).toBe("l2");
    store.write(state("a1", "l2", ""));
    expect(store.first("a1")?.lessonId).toBe("l1");
    store.clear("a1");
    expect(store.first("a1")).toBeUndefined();
    expect(store.read("a2", "e1", "l1")?.content).toBe("别的账号");
  });

  it("hands out copies, so a later edit of the caller's object changes nothing kept", () => {
    const store = new UnsavedNoteStore();
    const kept = state("a1", "l1", "原文");
    store.write(kept);
    kept.baseline.content = "改掉";
    const read = store.read("a1", "e1", "l1");
    expect(read?.baseline.content).toBe("");
    if (read) read.content = "又改";
    expect(store.read("a1", "e1", "l1")?.content).toBe("原文");
  });
});
