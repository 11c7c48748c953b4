import { act, fireEvent, render as render_plain, screen, waitFor, within } from "@testing-library/react";
import type { ReactElement } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { install_fake_native_host, type CommandHandler } from "../native/testing/fake_native_host";
import type { ShellSession } from "../shell";

// The shared check and the announced versions live for one page load: each test loads the
// views afresh, as a reload would.
let views: {
  AboutPanel: typeof import("./AboutPanel").AboutPanel;
  UpdateNotice: typeof import("./UpdateNotice").UpdateNotice;
  UpdatePanel: typeof import("./UpdatePanel").UpdatePanel;
};
let testing: typeof import("../shell/testing");
let StepStopped: typeof import("../shell").StepStopped;
let shell: ShellSession;
let host: ReturnType<typeof install_fake_native_host> | undefined;

beforeEach(async () => {
  vi.resetModules();
  views = {
    AboutPanel: (await import("./AboutPanel")).AboutPanel,
    UpdateNotice: (await import("./UpdateNotice")).UpdateNotice,
    UpdatePanel: (await import("./UpdatePanel")).UpdatePanel,
  };
  // The views live in the signed-in shell, from the same fresh modules.
  testing = await import("../shell/testing");
  StepStopped = (await import("../shell")).StepStopped;
  shell = testing.create_test_shell();
});
afterEach(() => {
  host?.remove();
  host = undefined;
  vi.useRealTimers();
});

const CURRENT = { currentVersion: "1.2.4", availableVersion: null, notes: null, platform: "windows" };
const OFFER = { ...CURRENT, availableVersion: "1.3.0", notes: "修复导出\n改进登录" };
const refuse = (failure: unknown) => () => {
  throw failure;
};

function native_host(handlers: Record<string, CommandHandler>) {
  host = install_fake_native_host({ native_app_version: () => "1.2.4", ...handlers });
  return host;
}
const calls_of = (command: string) => host!.calls.filter((call) => call.command === command).length;
function render(view: ReactElement) {
  return render_plain(view, {
    wrapper: ({ children }) => <testing.ShellTestProvider shell={shell}>{children}</testing.ShellTestProvider>,
  });
}
const update_dialog = () => document.querySelector("dialog.client-update-dialog") as HTMLDialogElement | null;
// The progress is read every 350 ms. Its clock is driven by the test where a test shows that no
// more reads come, so that a busy machine cannot hide a read that would have come.
const PROGRESS_POLL_MS = 350;
const drive_poll_clock = () => vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"], shouldAdvanceTime: true });
const let_polls_fall_due = () => act(() => vi.advanceTimersByTimeAsync(3 * PROGRESS_POLL_MS));

describe("shared check", () => {
  it("lets every view wait for one check until the user asks for a new one", async () => {
    let answer: unknown = CURRENT;
    native_host({ native_check_update: () => answer });
    const first = render(
      <>
        <views.UpdateNotice />
        <views.AboutPanel expanded />
      </>,
    );
    await screen.findByText("当前 1.2.4 已是最新版本。");
    expect(calls_of("native_check_update")).toBe(1);

    answer = OFFER;
    fireEvent.click(screen.getByRole("button", { name: "检查更新" }));
    await screen.findByText("发现新版本 1.3.0。");
    expect(calls_of("native_check_update")).toBe(2);
    first.unmount();

    render(<views.UpdatePanel />);
    await screen.findByText("发现新版本 1.3.0。");
    expect(calls_of("native_check_update")).toBe(2);
  });
});

describe("update notice", () => {
  it("opens the dialog by itself once per version and page load", async () => {
    native_host({ native_check_update: () => OFFER });
    const first = render(<views.UpdateNotice />);
    await screen.findByText("启动时会提醒，也可从这里随时查看更新内容。");
    await waitFor(() => expect(update_dialog()).toHaveAttribute("open"));
    expect(update_dialog()).toHaveTextContent("Selvane 1.3.0 可以更新");
    expect(update_dialog()!.querySelector(".client-update-notes")!.textContent).toBe("修复导出\n改进登录");

    fireEvent.click(screen.getByRole("button", { name: "稍后更新" }));
    expect(update_dialog()).not.toHaveAttribute("open");
    first.unmount();

    const second = render(<views.UpdateNotice />);
    await screen.findByRole("button", { name: "查看并更新" });
    // Drawn again, the view first runs what its last drawing left to do, the opening included.
    second.rerender(<views.UpdateNotice />);
    expect(update_dialog()).not.toHaveAttribute("open");

    fireEvent.click(screen.getByRole("button", { name: "查看并更新" }));
    expect(update_dialog()).toHaveAttribute("open");
    fireEvent(update_dialog()!, new Event("cancel", { cancelable: true }));
    expect(update_dialog()).not.toHaveAttribute("open");
  });

  it("shows the default notes and nothing at all without an offer", async () => {
    native_host({ native_check_update: () => ({ ...OFFER, notes: null }) });
    render(<views.UpdateNotice />);
    await waitFor(() => expect(update_dialog()).toHaveTextContent("优化软件功能和使用体验。"));
    expect(update_dialog()).toHaveTextContent("Windows 更新安装时会关闭并重新打开Selvane。");
  });

  it("stays quiet when the check fails or finds nothing", async () => {
    native_host({ native_check_update: refuse("暂时无法连接更新服务，请稍后重试") });
    const { container } = render(<views.UpdateNotice />);
    await waitFor(() => expect(calls_of("native_check_update")).toBe(1));
    await act(async () => undefined);
    expect(container).toBeEmptyDOMElement();
  });
});

describe("installation", () => {
  it("follows the progress every 350 ms and shows the native failure", async () => {
    let progress: unknown = { phase: "idle", downloadedBytes: 0, totalBytes: 0 };
    let fail_install: (text: string) => void = () => undefined;
    drive_poll_clock();
    native_host({
      native_check_update: () => OFFER,
      native_update_progress: () => progress,
      native_install_update: () => new Promise((_, reject) => (fail_install = reject)),
    });
    render(<views.UpdatePanel />);
    fireEvent.click(await screen.findByRole("button", { name: "下载并安装" }));
    expect(screen.getByText("正在检查更新包…")).toHaveClass("client-update-status");
    expect(screen.getByRole("button", { name: "正在准备…" })).toBeDisabled();
    expect(screen.getByRole("button", { name: "正在检查…" })).toBeDisabled();

    // Neither an idle record nor a malformed one changes the status.
    await waitFor(() => expect(calls_of("native_update_progress")).toBeGreaterThanOrEqual(1));
    progress = { phase: "downloading" };
    await waitFor(() => expect(calls_of("native_update_progress")).toBeGreaterThanOrEqual(2));
    expect(screen.getByText("正在检查更新包…")).toBeInTheDocument();

    progress = { phase: "downloading", downloadedBytes: 1_572_864, totalBytes: 3_145_728 };
    await screen.findByText("正在下载更新包 50%（1.5 MB / 3.0 MB）…");
    progress = { phase: "installing", downloadedBytes: 3_145_728, totalBytes: 3_145_728 };
    await screen.findByText("正在打开系统安装…");

    await act(async () => fail_install("更新包下载或签名校验失败，原版本未改动"));
    expect(screen.getByRole("alert")).toHaveTextContent("更新包下载或签名校验失败，原版本未改动");
    expect(screen.queryByText("正在打开系统安装…")).toBeNull();
    expect(screen.getByRole("button", { name: "下载并安装" })).toBeEnabled();

    const polls = calls_of("native_update_progress");
    await let_polls_fall_due();
    expect(calls_of("native_update_progress")).toBe(polls);
  });

  it("runs one installation per view and shows a refusal in the notice strip once the dialog is closed", async () => {
    native_host({
      native_check_update: () => OFFER,
      native_update_progress: () => ({ phase: "idle", downloadedBytes: 0, totalBytes: 0 }),
      native_install_update: () => new Promise((_, reject) => setTimeout(() => reject("更新正在进行，请稍候"), 50)),
    });
    render(<views.UpdateNotice />);
    const install = await screen.findByRole("button", { name: "立即更新" });
    fireEvent.click(install);
    fireEvent.click(install);
    expect(screen.getByRole("button", { name: "正在更新…" })).toBeInTheDocument();
    await waitFor(() => expect(update_dialog()).toHaveTextContent("更新正在进行，请稍候"));
    expect(calls_of("native_install_update")).toBe(1);

    fireEvent.click(screen.getByRole("button", { name: "稍后更新" }));
    expect(document.querySelector(".client-update-notice")).toHaveTextContent("更新正在进行，请稍候");
  });

  it("saves the page's drafts first and does not install while one could not be saved", async () => {
    const saved: string[] = [];
    let save_fails = true;
    shell.registerStep("before-update", async () => {
      saved.push("tool drafts");
    });
    shell.registerStep("before-update", async () => {
      await new Promise((resolve) => setTimeout(resolve, 20));
      if (save_fails) throw new Error("课程草稿保存失败，请稍后重试");
      saved.push("lesson drafts");
    });
    native_host({
      native_check_update: () => OFFER,
      native_update_progress: () => ({ phase: "idle", downloadedBytes: 0, totalBytes: 0 }),
      native_install_update: () => {
        saved.push("install");
        return new Promise(() => undefined);
      },
    });
    render(<views.UpdatePanel />);
    fireEvent.click(await screen.findByRole("button", { name: "下载并安装" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("请先保存草稿后更新：课程草稿保存失败，请稍后重试");
    expect(screen.queryByText("正在检查更新包…")).toBeNull();
    expect(screen.getByRole("button", { name: "下载并安装" })).toBeEnabled();
    expect(calls_of("native_install_update")).toBe(0);

    save_fails = false;
    fireEvent.click(screen.getByRole("button", { name: "下载并安装" }));
    await waitFor(() => expect(calls_of("native_install_update")).toBe(1));
    expect(saved).toEqual(["tool drafts", "tool drafts", "lesson drafts", "install"]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    { by: "unsaved work shown elsewhere", failure: () => new StepStopped(), open: false, error: null },
    {
      by: "a draft that could not be saved",
      failure: () => new Error("课程草稿保存失败"),
      open: true,
      error: "请先保存草稿后更新：课程草稿保存失败",
    },
  ])("stopped by $by, the dialog stays open: $open, with the error $error", async ({ failure, open, error }) => {
    let asked = false;
    shell.registerStep("before-update", async () => {
      asked = true;
      throw failure();
    });
    native_host({ native_check_update: () => OFFER, native_install_update: () => new Promise(() => undefined) });
    render(<views.UpdateNotice />);
    await waitFor(() => expect(update_dialog()).toHaveAttribute("open"));
    fireEvent.click(screen.getByRole("button", { name: "立即更新" }));
    await waitFor(() => expect(asked).toBe(true));
    // The dialog gives way in an effect after the render that ends the run: both are waited for.
    await waitFor(() => {
      expect(screen.getByRole("button", { name: "查看并更新" })).toBeEnabled();
      expect(update_dialog()!.open).toBe(open);
    });
    expect(calls_of("native_install_update")).toBe(0);
    expect(screen.queryByText("正在检查更新包…")).toBeNull();
    if (error === null) expect(screen.queryByRole("alert")).toBeNull();
    else expect(within(update_dialog()!).getByRole("alert")).toHaveTextContent(error);
  });

  it("stops following the progress once the view is gone", async () => {
    drive_poll_clock();
    native_host({
      native_check_update: () => OFFER,
      native_update_progress: () => ({ phase: "checking", downloadedBytes: 0, totalBytes: 0 }),
      native_install_update: () => new Promise(() => undefined),
    });
    const view = render(<views.UpdatePanel />);
    fireEvent.click(await screen.findByRole("button", { name: "下载并安装" }));
    await screen.findByText("正在检查已下载的更新包…");
    view.unmount();
    const polls = calls_of("native_update_progress");
    await let_polls_fall_due();
    expect(calls_of("native_update_progress")).toBe(polls);
  });
});

describe("update panel", () => {
  it.each([
    ["暂时无法连接更新服务，请稍后重试", "暂时无法连接更新服务，请稍后重试"],
    [new Error("更新服务未能初始化"), "更新服务未能初始化"],
    [{ code: 7 }, "检查更新失败，请稍后重试。"],
  ])("shows the check failure %j as %j", async (failure, text) => {
    native_host({ native_check_update: refuse(failure) });
    render(<views.UpdatePanel />);
    expect(await screen.findByRole("alert")).toHaveTextContent(text);
    expect(screen.getByText("可直接在Selvane内检查并安装新版。")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "下载并安装" })).toBeNull();
  });

  it("reports a malformed answer", async () => {
    native_host({ native_check_update: () => ({ ...CURRENT, platform: "ios" }) });
    render(<views.UpdatePanel />);
    expect(await screen.findByRole("alert")).toHaveTextContent("更新信息格式无效");
  });

  it.each([
    ["windows", true],
    ["android", false],
  ])("on %s shows the restart note: %s", async (platform, shown) => {
    native_host({ native_check_update: () => ({ ...CURRENT, platform }) });
    render(<views.UpdatePanel />);
    await screen.findByText("当前 1.2.4 已是最新版本。");
    expect(screen.queryByText("Windows 更新安装时会关闭并重新打开Selvane。") !== null).toBe(shown);
  });
});

describe("about panel", () => {
  it.each([
    ["1.2.4", "版本 1.2.4 · 正式版"],
    ["1.3.0-beta.2", "版本 1.3.0-beta.2 · 正式版"],
    ["v1.2.4", "安装版本暂未读取 · 正式版"],
  ])("shows the installed version %j as %j", async (answer, line) => {
    native_host({ native_app_version: () => answer, native_check_update: () => CURRENT });
    render(<views.AboutPanel expanded />);
    await waitFor(() => expect(calls_of("native_app_version")).toBe(1));
    expect(await screen.findByText(line)).toBeInTheDocument();
    expect(screen.getByText("由澄岫科技提供技术支持")).toBeInTheDocument();
    expect(screen.getByRole("heading", { name: "软件更新" })).toBeInTheDocument();
    expect(document.querySelector("section.about-brand.about-brand-expanded")).not.toBeNull();
  });

  it("shows the web edition folded, without the update pieces, in browser mode", async () => {
    render(<views.AboutPanel />);
    expect(screen.getByText("关于Selvane").tagName).toBe("SUMMARY");
    expect(document.querySelector("details.about-brand")).not.toHaveClass("about-brand-expanded");
    expect(screen.getByText("网页版 · 正式版")).toBeInTheDocument();
    expect(screen.getByText("正式课程暂未发布，普通工具按账号已有权限使用。")).toBeInTheDocument();
    expect(screen.queryByText("软件更新")).toBeNull();
  });
});
