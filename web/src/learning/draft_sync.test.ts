// @vitest-environment node
import { RequestError } from "../native/request_error";
import { DRAFT_SAVE_DELAY_MS } from "./draft_sync";
import { newNoteEditorState, noteDraftData, type NoteEditorState } from "./note_draft";
import { createNoteDraftSync } from "./note_draft_sync";

// A draft slot on a fake service: GET reads it, POST saves against its version.
function slot_service(initial: { version: number; data: unknown } = { version: 0, data: null }) {
  const slot = { ...initial };
  const posts: Array<Record<string, unknown>> = [];
  const request = vi.fn(async (path: string, sent?: unknown): Promise<unknown> => {
    const body = sent as Record<string, unknown> | undefined;
    if (body === undefined) {
      expect(path).toBe("/note-draft?enrollmentId=e1&lessonId=l1");
      return { ...slot };
    }
    posts.push(body);
    if (body.version !== slot.version) {
      throw new RequestError("草稿已有更新，请核对后再保存。", {
        status: 409,
        retryable: false,
        outcomeUnknown: false,
      });
    }
    slot.data = body.clear === true ? null : body.data;
    slot.version += 1;
    return { version: slot.version };
  });
  return { slot, posts, request };
}

const empty = () => newNoteEditorState("a1", "e1", "l1", null);
const typed = (content: string): NoteEditorState => ({ ...empty(), content });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the note draft kept on the service", () => {
  it("saves once, 500 ms after the last edit, and flushes the stored version", async () => {
    const service = slot_service();
    const sync = createNoteDraftSync(service.request, empty(), false, vi.fn());
    await sync.start();
    sync.update(typed("一"));
    await vi.advanceTimersByTimeAsync(DRAFT_SAVE_DELAY_MS - 100);
    sync.update(typed("一二"));
    await vi.advanceTimersByTimeAsync(DRAFT_SAVE_DELAY_MS - 1);
    expect(service.posts).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.posts).toEqual([
      { enrollmentId: "e1", lessonId: "l1", data: noteDraftData(typed("一二")), version: 0 },
    ]);
    expect(await sync.flush()).toBe(1);
    expect(sync.view().status).toBe("草稿已保存，可在重新打开后恢复");
  });

  it("shows a stored draft that was not kept locally, without a conflict", async () => {
    const stored = noteDraftData(typed("另一台设备写的"));
    const service = slot_service({ version: 4, data: stored });
    const restored = vi.fn();
    const sync = createNoteDraftSync(service.request, empty(), false, restored);
    await sync.start();
    expect(restored).toHaveBeenCalledWith(expect.objectContaining({ content: "另一台设备写的" }));
    expect(sync.view().conflict).toBeNull();
  });

  it.each([
    ["equal to the stored draft", "同一段", false],
    ["different from the stored draft", "这一页的", true],
  ])("a kept local copy %s opens with a conflict: %s", async (_, local, conflicted) => {
    const service = slot_service({ version: 2, data: noteDraftData(typed("同一段")) });
    const sync = createNoteDraftSync(service.request, typed(local), true, vi.fn());
    await sync.start();
    expect(sync.view().conflict !== null).toBe(conflicted);
    if (conflicted) expect(sync.view().error).toBe("另一页面的笔记草稿已有更新，请核对后再处理");
  });

  it("turns a stale save into a conflict, blocks flushing, and keeps this text when resolved", async () => {
    const service = slot_service();
    const sync = createNoteDraftSync(service.request, empty(), false, vi.fn());
    await sync.start();
    service.slot.version = 3;
    service.slot.data = noteDraftData(typed("别处"));
    sync.update(typed("这里"));
    await vi.advanceTimersByTimeAsync(DRAFT_SAVE_DELAY_MS);
    expect(sync.view().conflict?.version).toBe(3);
    await expect(sync.flush()).rejects.toThrow("已有更新");

    await sync.resolve("keep");
    expect(service.slot).toEqual({ version: 4, data: noteDraftData(typed("这里")) });
    expect(sync.view().conflict).toBeNull();
  });

  it("refuses a decision when the stored draft moved on again, and shows the newer one", async () => {
    const service = slot_service({ version: 1, data: noteDraftData(typed("第一版")) });
    const sync = createNoteDraftSync(service.request, typed("本页"), true, vi.fn());
    await sync.start();
    service.slot.version = 2;
    service.slot.data = noteDraftData(typed("第二版"));
    await expect(sync.resolve("take")).rejects.toThrow("草稿再次更新，请核对现在显示的内容");
    expect(sync.view().conflict?.data).toEqual(noteDraftData(typed("第二版")));
  });

  it("taking a draft that another page cleared sets the text back to the baseline", async () => {
    const service = slot_service({ version: 1, data: noteDraftData(typed("别处")) });
    const restored = vi.fn();
    const sync = createNoteDraftSync(service.request, typed("本页"), true, restored);
    await sync.start();
    service.slot.data = null;
    await sync.resolve("take");
    expect(restored).toHaveBeenLastCalledWith(expect.objectContaining({ content: "", bottleneck: "" }));
  });

  it("a failed first read blocks saving until a retry reads again", async () => {
    const service = slot_service();
    service.request.mockRejectedValueOnce(new Error("连接暂时中断，请检查网络后重试。"));
    const sync = createNoteDraftSync(service.request, empty(), false, vi.fn());
    await sync.start();
    expect(sync.view()).toMatchObject({ ready: false, status: "草稿尚未保存：连接暂时中断，请检查网络后重试。" });
    await expect(sync.flush()).rejects.toThrow("连接暂时中断");
    await sync.retry();
    expect(sync.view()).toMatchObject({ ready: true, error: "" });
  });
});
