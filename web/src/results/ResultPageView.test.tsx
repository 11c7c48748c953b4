import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ShellTestProvider } from "../shell/testing";
import ResultPageView from "./ResultPageView";
import { completed_task, tool } from "./testing/records";
import type { TaskRecord } from "./task_record";
import { RESULT_POLL_MS } from "./useResultPolling";
import { chapter_text } from "./testing/chapter_text";
import { replace_markdown_reader } from "../ui/markdown/reading";
import { in_thread_reader } from "../ui/markdown/testing/in_thread_reader";

// What the reader is asked to read: a text opened (and read whole) and every piece read is one.
const markdown_parses = { count: 0 };
const counting = in_thread_reader((request) => {
  if (request.kind === "open" || request.kind === "read") markdown_parses.count += 1;
});

const MEMBER = {
  account: { id: "m-1", username: "13800138000", name: "老街花店", role: "member" },
  modules: [tool("P08", "60秒口播脚本", { points: 10 })],
  profiles: [],
};

const chapters = (count: number) => chapter_text(count, "先看花茎，再看花瓣。".repeat(40));

// The open result as the service answers it: a new object on every read, as a real reply is.
function open_result(result: string) {
  const reply = { current: completed_task({ result }) as TaskRecord };
  const request = vi.fn(async (path: string) => {
    if (path === "/task?id=task-1") return structuredClone(reply.current);
    throw new Error("no fake reply for " + path);
  });
  render(
    <ShellTestProvider
      account={MEMBER}
      path="/results/task-1"
      state={{ view: "history" }}
      records={{ currentTask: { id: "task-1" } }}
      request={request}
    >
      <ResultPageView />
    </ShellTestProvider>,
  );
  return { reply, request };
}

async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe("the open result under its polls", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    markdown_parses.count = 0;
    replace_markdown_reader(counting);
  });
  afterEach(() => vi.useRealTimers());

  it("parses the text once while the polls bring the same record, and again when it changes", async () => {
    const { reply, request } = open_result("# 60秒口播脚本\n\n## 开头\n今天教你挑花。\n\n## 正文\n先看花茎。");
    await wait(0);
    expect(screen.getByRole("heading", { name: "正文" })).toBeInTheDocument();
    expect(screen.getByText("章节导航 2 节")).toBeInTheDocument();
    const parsed = markdown_parses.count;
    expect(parsed).toBeGreaterThan(0);

    await wait(RESULT_POLL_MS * 3);
    expect(request.mock.calls.length).toBeGreaterThanOrEqual(4);
    expect(markdown_parses.count).toBe(parsed);

    reply.current = completed_task({ result: "## 开头\n今天教你挑花。\n\n## 正文\n先看花茎。\n\n## 结尾\n谢谢。" });
    await wait(RESULT_POLL_MS);
    expect(screen.getByRole("heading", { name: "结尾" })).toBeInTheDocument();
    expect(screen.getByText("章节导航 3 节")).toBeInTheDocument();
    expect(markdown_parses.count).toBeGreaterThan(parsed);
  });

  it("shows the start of a long result at once with its whole chapter list, the rest in later slices", async () => {
    open_result(chapters(60));
    await wait(0);
    expect(screen.getByRole("heading", { name: "第1节" })).toBeInTheDocument();
    expect(screen.queryByRole("heading", { name: "第60节" })).toBeNull();
    // The chapters are read from the text, not from what is drawn.
    expect(screen.getByText("章节导航 60 节")).toBeInTheDocument();

    // Each slice is drawn in a later task; the page is given time until the last one.
    for (let step = 0; step < 100 && !screen.queryByRole("heading", { name: "第60节" }); step += 1) await wait(50);
    expect(screen.getByRole("heading", { name: "第60节" })).toBeInTheDocument();
    expect(screen.getByText("章节导航 60 节")).toBeInTheDocument();
    const parsed = markdown_parses.count;
    await wait(RESULT_POLL_MS * 2);
    expect(markdown_parses.count).toBe(parsed);
  });
});
