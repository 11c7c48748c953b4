import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ClientRequestFunction } from "../native/request_client";
import { RequestError } from "../native/request_error";
import { install_fake_native_host } from "../native/testing/fake_native_host";
import type { ContinueToTool, TaskRecord, ToolRecord } from "./task_record";
import { completed_task, tool, topic_task } from "./testing/records";
import { CompletedResultView } from "./CompletedResultView";

const WRITER = tool("P08", "60秒口播脚本");
const TOPICS = tool("P07", "20条分类选题库");
let notify: ReturnType<typeof vi.fn<(text: string) => void>>;
let fail: ReturnType<typeof vi.fn<(message: string) => void>>;
let onContinue: ReturnType<typeof vi.fn<ContinueToTool>>;
let request: ClientRequestFunction;

beforeEach(() => {
  notify = vi.fn();
  fail = vi.fn();
  onContinue = vi.fn();
  request = Object.assign(
    vi.fn(async () => ({ input: { category: "美食", count: "20" } })),
    {
      download: vi.fn(async () => new Blob(["文件"])),
    },
  );
});

function show(task: TaskRecord, modules: ToolRecord[] = [WRITER, TOPICS]) {
  return render(
    <CompletedResultView
      task={task}
      modules={modules}
      notify={notify}
      fail={fail}
      onContinue={onContinue}
      request={request}
    />,
  );
}

describe("origin line", () => {
  it.each([
    [{ mode: "model" }, "AI 生成 · 内容请结合实际情况核对"],
    [{ mode: "simulation" }, "演练成果"],
    [null, "来源未记录"],
  ])("reads %j as %j", (origin, line) => {
    const { container } = show(completed_task({ generation_origin: origin }));
    expect(container.querySelector(".result-origin")?.textContent).toBe(line);
  });
});

describe("a result without topic items", () => {
  it("shows the Markdown without its title line, inside the reader, with section copy", async () => {
    const { container } = show(
      completed_task({ result: "# 60秒口播脚本\n\n## 开场\n<script>x</script>\n## 结尾\n谢谢", module_id: "P08" }),
    );
    const body = container.querySelector(".cv-reader .cv-result-body .markdown")!;
    expect(body.querySelector("h1")).toBeNull();
    expect(within(body as HTMLElement).getByRole("heading", { name: "开场" })).toBeInTheDocument();
    expect(body.querySelector("script")).toBeNull();
    expect(body.textContent).toContain("<script>x</script>");
    expect(container.querySelector(".cv-reading-tools .result-actions .cv-more-actions")).not.toBeNull();
    expect(screen.getAllByRole("button", { name: "复制全文" })).toHaveLength(2);
    expect(await screen.findByText("分段复制")).toBeInTheDocument();
    expect(screen.queryByRole("group", { name: "选一条想拍的选题" })).toBeNull();
  });

  it.each([
    ["the tool's name", [WRITER], "60秒口播脚本"],
    ["我的成果 without the tool", [], "我的成果"],
  ])("prints under %s", async (_case, modules, title) => {
    const user = userEvent.setup();
    let printed: string | null | undefined;
    const host = install_fake_native_host({
      native_print_result: () => {
        printed = document.querySelector("#result-print-snapshot h1")?.textContent;
        return "saved";
      },
    });
    try {
      show(completed_task(), modules);
      await user.click(screen.getAllByRole("button", { name: "保存PDF", hidden: true })[1]);
      await waitFor(() => expect(printed).toBe(title));
    } finally {
      host.remove();
    }
  });
});

describe("a topic result", () => {
  afterEach(() => vi.restoreAllMocks());

  it("copies the chosen topic and says how it went", async () => {
    const user = userEvent.setup();
    show(topic_task());
    expect(screen.queryByText("分段复制")).toBeNull();
    expect(screen.queryByRole("button", { name: "复制这条选题" })).toBeNull();
    await user.click(screen.getByRole("radio", { name: /选题3/ }));
    expect(screen.getByText("已选中")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "复制这条选题" }));
    expect(await navigator.clipboard.readText()).toBe("选题3");
    expect(notify).toHaveBeenCalledWith("这条选题已复制");

    vi.spyOn(navigator.clipboard, "writeText").mockRejectedValue(new Error("denied"));
    await user.click(screen.getByRole("button", { name: "复制这条选题" }));
    expect(fail).toHaveBeenCalledWith("复制未完成，请手动选择选题文字复制。");
  });

  it("hands the chosen topic, as edited, to the script tool", async () => {
    const user = userEvent.setup();
    const task = topic_task();
    show(task);
    expect(screen.getByRole("status")).toHaveTextContent("请先在上方选中一条选题。");
    await user.click(screen.getByRole("radio", { name: /选题5/ }));
    await user.click(screen.getByText("查看或调整已选选题"));
    const shared = screen.getByRole("textbox", { name: "要带入的选题" });
    expect(shared).toHaveValue("选题5");
    await user.type(shared, "（周末）");
    await user.click(screen.getByRole("button", { name: "下一步：写口播稿" }));
    expect(onContinue).toHaveBeenCalledWith(WRITER, { topic: "选题5（周末）" }, task);

    await user.clear(shared);
    expect(screen.getByRole("button", { name: "下一步：写口播稿" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "下一步：60秒口播脚本" })).toBeDisabled();
  });

  it.each([
    ["without the script tool", []],
    ["with the script tool not granted", [tool("P08", "60秒口播脚本", { allowed: false })]],
    ["with the script tool paused", [tool("P08", "60秒口播脚本", { enabled: undefined })]],
    ["with its generation unavailable", [tool("P08", "60秒口播脚本", { generation: { available: false } })]],
  ])("keeps the next action closed %s", async (_case, modules) => {
    const user = userEvent.setup();
    show(topic_task(), modules);
    await user.click(screen.getByRole("radio", { name: /选题1\b/ }));
    expect(screen.getByRole("button", { name: "下一步：写口播稿" })).toBeDisabled();
  });

  it("shows the guidance and starts another batch through the hand-off", async () => {
    const user = userEvent.setup();
    const task = topic_task();
    show(task);
    expect(screen.getByRole("heading", { name: "推荐使用顺序" })).toBeInTheDocument();
    expect(screen.getByText("先拍第1条。")).toBeInTheDocument();
    expect(screen.getByText("核对地址")).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "换一批选题" }));
    expect(request).toHaveBeenCalledWith("/topic-batch-input?id=task-1");
    expect(onContinue).toHaveBeenCalledWith(TOPICS, { category: "美食", count: "20" }, task);
  });

  it("shows a failed batch read and cannot start one without a usable topic tool", async () => {
    const user = userEvent.setup();
    vi.mocked(request).mockRejectedValueOnce(new RequestError("读取失败", { retryable: true, outcomeUnknown: false }));
    const { unmount } = show(topic_task());
    await user.click(screen.getByRole("button", { name: "换一批选题" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("读取失败");
    expect(onContinue).not.toHaveBeenCalled();
    unmount();

    show(topic_task(), [WRITER, tool("P07", "20条分类选题库", { enabled: false })]);
    expect(screen.getByRole("button", { name: "换一批选题" })).toBeDisabled();
  });

  it("starts afresh for another task", async () => {
    const user = userEvent.setup();
    const { rerender } = show(topic_task());
    await user.click(screen.getByRole("radio", { name: /选题2\b/ }));
    rerender(
      <CompletedResultView
        task={topic_task({ id: "task-2" })}
        modules={[WRITER, TOPICS]}
        notify={notify}
        fail={fail}
        onContinue={onContinue}
        request={request}
      />,
    );
    expect(screen.queryByText("已选中")).toBeNull();
  });
});
