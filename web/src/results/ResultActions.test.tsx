import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RequestError } from "../native/request_error";
import { install_fake_native_host } from "../native/testing/fake_native_host";
import { invalidate_print_job } from "../shell";
import { ResultActions } from "./ResultActions";

const task = { id: "task-1", result: "# 口播\n\n正文 <b>粗</b>", printText: "打印正文" };
let host: ReturnType<typeof install_fake_native_host> | undefined;
let notify: ReturnType<typeof vi.fn<(text: string) => void>>;
let fail: ReturnType<typeof vi.fn<(message: string) => void>>;

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

function show(download = vi.fn(async () => new Blob(["文件"])), compact = false) {
  render(<ResultActions task={task} title="口播" notify={notify} fail={fail} download={download} compact={compact} />);
  return download;
}

beforeEach(() => {
  notify = vi.fn();
  fail = vi.fn();
});

afterEach(() => {
  host?.remove();
  host = undefined;
  invalidate_print_job();
  Reflect.deleteProperty(navigator, "share");
});

describe("copy all", () => {
  it("copies the display text and tells how it went", async () => {
    const user = userEvent.setup();
    show();
    await user.click(screen.getByRole("button", { name: "复制全文" }));
    expect(await navigator.clipboard.readText()).toBe("# 口播\n\n正文 <b>粗</b>");
    expect(notify).toHaveBeenCalledWith("已复制完整内容");

    vi.spyOn(navigator.clipboard, "writeText").mockRejectedValue(new Error("denied"));
    await user.click(screen.getByRole("button", { name: "复制全文" }));
    expect(fail).toHaveBeenCalledWith("复制失败，请手动选择文字");
  });
});

describe("export in the desktop shell", () => {
  it("runs one export at a time and reports a closed save dialog as a status", async () => {
    const user = userEvent.setup();
    const save = deferred<boolean>();
    host = install_fake_native_host({ native_save_file: () => save.promise });
    const download = show();
    const txt = screen.getByRole("button", { name: "TXT" });
    await user.dblClick(txt);
    expect(download).toHaveBeenCalledTimes(1);
    expect(download).toHaveBeenCalledWith("task-1", "txt");
    expect(screen.getByRole("button", { name: "Word" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "正在导出…" })).toHaveAttribute("aria-busy", "true");

    await act(async () => save.resolve(false));
    expect(screen.getByRole("status")).toHaveTextContent("已取消保存，成果仍保留在“我的成果”中。");
    expect(fail).not.toHaveBeenCalled();
    expect(host.calls[0]).toEqual({
      command: "native_save_file",
      args: { format: "txt", bytes: btoa(String.fromCharCode(...new TextEncoder().encode("文件"))) },
    });
  });

  it("says where a saved file went", async () => {
    const user = userEvent.setup();
    host = install_fake_native_host({ native_save_file: () => true });
    show();
    await user.click(screen.getByRole("button", { name: "Word" }));
    expect(await screen.findByRole("status")).toHaveTextContent("已保存到你选择的位置。");
  });

  it.each([
    [
      "the service's refusal",
      () => Promise.reject(new RequestError("成果不存在", { status: 404, retryable: false, outcomeUnknown: false })),
      "成果不存在",
    ],
    ["a failure without a message", () => Promise.reject("boom"), "导出暂未完成，请重试。"],
  ])("passes %s to fail and shows no status", async (_case, download, message) => {
    const user = userEvent.setup();
    host = install_fake_native_host({ native_save_file: () => true });
    show(vi.fn(download));
    await user.click(screen.getByRole("button", { name: "TXT" }));
    await waitFor(() => expect(fail).toHaveBeenCalledWith(message));
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByRole("button", { name: "TXT" })).toBeEnabled();
  });
});

describe("export in a plain browser", () => {
  it("downloads the file under the result's name", async () => {
    const user = userEvent.setup();
    const address = vi.fn(() => "blob:result");
    Object.assign(URL, { createObjectURL: address, revokeObjectURL: vi.fn() });
    const clicked: HTMLAnchorElement[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this);
    });
    show();
    await user.click(screen.getByRole("button", { name: "Word" }));
    expect(await screen.findByRole("status")).toHaveTextContent("已发起下载，请在浏览器下载列表中查看。");
    expect(clicked[0].download).toBe("我的成果.docx");
    expect(clicked[0].href).toBe("blob:result");
    click.mockRestore();
  });
});

describe("print in the desktop shell", () => {
  it("saves a PDF of the snapshot and takes the snapshot away", async () => {
    const user = userEvent.setup();
    let printed: string | undefined;
    host = install_fake_native_host({
      native_print_result: () => {
        printed = document.querySelector("#result-print-snapshot")?.textContent ?? undefined;
        return "saved";
      },
    });
    show();
    await user.click(screen.getByRole("button", { name: "保存PDF" }));
    expect(await screen.findByText("PDF已保存。")).toBeInTheDocument();
    expect(printed).toBe("口播打印正文");
    expect(host.calls[0].args).toEqual({ taskId: "task-1" });
    expect(document.getElementById("result-print-snapshot")).toBeNull();
  });

  it("says to choose a printer only after the print dialog closed", async () => {
    const user = userEvent.setup();
    host = install_fake_native_host({ native_print_result: () => "opened" });
    show();
    await user.click(screen.getByRole("button", { name: "打印" }));
    await waitFor(() => expect(host!.calls).toHaveLength(1));
    expect(host.calls[0].args).toEqual({ taskId: "task-1", systemDialog: true });
    expect(screen.getByRole("status")).toHaveTextContent("正在准备…");
    expect(document.getElementById("result-print-snapshot")).not.toBeNull();
    act(() => {
      window.dispatchEvent(new Event("afterprint"));
    });
    expect(await screen.findByText("请在打印窗口选择打印机。")).toBeInTheDocument();
    expect(document.getElementById("result-print-snapshot")).toBeNull();
  });

  it("stops silently when the session expires during the PDF", async () => {
    const user = userEvent.setup();
    const answer = deferred<string>();
    host = install_fake_native_host({ native_print_result: () => answer.promise });
    show();
    await user.click(screen.getByRole("button", { name: "保存PDF" }));
    await waitFor(() => expect(host!.calls).toHaveLength(1));
    act(() => {
      window.dispatchEvent(new Event("session-expired"));
    });
    expect(document.getElementById("result-print-snapshot")).toBeNull();
    await act(async () => answer.resolve("saved"));
    await waitFor(() => expect(screen.getByRole("button", { name: "保存PDF" })).toBeEnabled());
    expect(screen.queryByText("PDF已保存。")).toBeNull();
    expect(fail).not.toHaveBeenCalled();
  });

  it("refuses a second print while one runs, and reports the command's failure in its own words", async () => {
    const user = userEvent.setup();
    const answer = deferred<string>();
    host = install_fake_native_host({ native_print_result: () => answer.promise });
    render(
      <>
        <ResultActions task={task} title="甲" notify={notify} fail={fail} download={vi.fn()} />
        <ResultActions
          task={{ id: "task-2", result: "乙" }}
          title="乙"
          notify={notify}
          fail={fail}
          download={vi.fn()}
        />
      </>,
    );
    const [first, second] = screen.getAllByRole("button", { name: "保存PDF" });
    await user.click(first);
    await user.click(second);
    expect(fail).toHaveBeenCalledWith("另一份成果正在打印，请完成或取消后重试。");
    host.handlers.native_print_result = () => {
      throw "打印失败";
    };
    await act(async () => answer.resolve("cancelled"));
    await user.click(second);
    await waitFor(() => expect(fail).toHaveBeenLastCalledWith("打印窗口未能打开，请检查网络或先导出Word。"));
  });

  it("refuses a blank text and leaves nothing in the page", async () => {
    const user = userEvent.setup();
    host = install_fake_native_host({ native_print_result: () => "saved" });
    render(<ResultActions task={{ id: "t", result: " " }} title="甲" notify={notify} fail={fail} download={vi.fn()} />);
    await user.click(screen.getByRole("button", { name: "保存PDF" }));
    expect(fail).toHaveBeenCalledWith("这份成果的正文暂时无法读取，请重新打开成果后重试。");
    expect(host.calls).toHaveLength(0);
    expect(document.getElementById("result-print-snapshot")).toBeNull();
  });
});

describe("share", () => {
  it("is not offered without a share function", () => {
    show();
    expect(screen.queryByRole("button", { name: "系统分享" })).toBeNull();
  });

  it("shares the display text and ignores a closed share sheet", async () => {
    const user = userEvent.setup();
    const share = vi.fn(async (_data: ShareData) => {});
    Object.defineProperty(navigator, "share", { value: share, configurable: true });
    show();
    await user.click(screen.getByRole("button", { name: "系统分享" }));
    expect(share).toHaveBeenCalledWith({ title: "我的成果", text: "# 口播\n\n正文 <b>粗</b>" });

    share.mockRejectedValueOnce(new DOMException("closed", "AbortError"));
    await user.click(screen.getByRole("button", { name: "系统分享" }));
    share.mockRejectedValueOnce(new Error("不允许分享"));
    await user.click(screen.getByRole("button", { name: "系统分享" }));
    await waitFor(() => expect(fail).toHaveBeenCalledTimes(1));
    expect(fail).toHaveBeenCalledWith("不允许分享");
  });
});

describe("compact actions", () => {
  it("fold print and share under 更多操作", () => {
    Object.defineProperty(navigator, "share", { value: vi.fn(), configurable: true });
    show(undefined, true);
    const more = screen.getByText("更多操作").closest("details")!;
    expect(more).toHaveClass("cv-more-actions");
    for (const name of ["保存PDF", "打印", "系统分享"]) {
      expect(within(more).getByRole("button", { name, hidden: true })).toBeInTheDocument();
    }
    expect(within(more).queryByRole("button", { name: "TXT", hidden: true })).toBeNull();
  });
});
