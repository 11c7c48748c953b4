import { act, fireEvent, render, screen } from "@testing-library/react";
import type { LifecycleState } from "../native/lifecycle";
import { READY_LIFECYCLE as ready } from "../native/testing/fake_native_host";
import type { ServiceRequests } from "../shell";
import { expect_printed_error } from "../ui/testing/printed";
import { AppRoot, PageRoot } from ".";

const native = vi.hoisted(() => ({
  state: null as unknown,
  receipt: null as unknown,
}));

vi.mock("../native/bridge", async (original) => ({
  ...(await original<typeof import("../native/bridge")>()),
  is_native_host: () => true,
  current_device: () => ({ platform: "windows", deviceId: "0b3b6f2a-6c1e-4b69-9a53-1f0d2a7c5e11" }),
  login_device: () => ({ platform: "windows", deviceId: "0b3b6f2a-6c1e-4b69-9a53-1f0d2a7c5e11" }),
  start_bridge: () => Promise.resolve(),
}));

vi.mock("../native/lifecycle", async (original) => ({
  ...(await original<typeof import("../native/lifecycle")>()),
  lifecycle_state: () => (native.state instanceof Error ? Promise.reject(native.state) : Promise.resolve(native.state)),
  deletion_status: () => Promise.resolve(native.receipt),
}));

function requests(): ServiceRequests {
  const service = Object.assign(vi.fn().mockResolvedValue({ authenticated: false }), { download: vi.fn() });
  return { service_request: service, long_service_request: service };
}

describe("application root: lifecycle state -> screen", () => {
  it.each<[string, Partial<LifecycleState>, string]>([
    ["nothing pending", {}, "登录工作台"],
    ["clean-up pending", { cleanupPending: true }, "本机资料正在清理"],
    ["clean-up and deletion pending", { cleanupPending: true, deletionPending: true }, "本机资料正在清理"],
    ["deletion pending", { deletionPending: true }, "注销处理状态"],
    ["restart required", { restartRequired: true }, "请重新打开Selvane"],
    ["verification pending", { verificationPending: true }, "登录状态尚未确认"],
    ["recovery required", { mode: "recovery_required" }, "本机登录状态尚未确认"],
  ])("%s", async (_, change, heading) => {
    native.state = { ...ready, ...change };
    render(<AppRoot requests={requests()} />);
    expect(await screen.findByRole("heading", { level: 1, name: heading })).toBeInTheDocument();
  });

  it("an unreadable state keeps the ordinary interface hidden and offers a re-read", async () => {
    native.state = new Error("安装版安全状态无效，请重新打开软件。");
    render(<AppRoot requests={requests()} />);
    expect(await screen.findByRole("alert")).toHaveTextContent("安装版安全状态无效，请重新打开软件。");
    expect(screen.getByRole("button", { name: "重新读取设备安全状态" })).toBeInTheDocument();
    expect(screen.queryByText("登录工作台")).toBeNull();
  });

  it("a receipt that cannot be shown leaves a readable page with a reload, not an empty one", async () => {
    // React reports the failure the page's boundary catches.
    expect_printed_error(/Objects are not valid as a React child/);
    const reload = vi.fn();
    vi.spyOn(window, "location", "get").mockReturnValue({ ...window.location, reload });
    native.state = { ...ready, deletionPending: true };
    native.receipt = { state: { bad: 1 }, requestedAt: 1, onlineDueAt: 2, backupStatus: "pending" };
    render(<PageRoot />);
    expect(await screen.findByRole("heading", { level: 1, name: "页面暂时无法显示" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "重新加载" }));
    expect(reload).toHaveBeenCalledTimes(1);
    vi.restoreAllMocks();
  });

  it("deletion pending without a receipt offers the resolve and says none was found", async () => {
    native.state = { ...ready, deletionPending: true };
    native.receipt = null;
    render(<AppRoot requests={requests()} />);
    expect(await screen.findByText(/当前设备尚未查到注销回执/)).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "核对原申请结果" })).toBeInTheDocument();
  });

  it("stopped account access shows its screen and leads back to a fresh sign-in", async () => {
    native.state = ready;
    render(<AppRoot requests={requests()} />);
    await screen.findByRole("heading", { name: "登录工作台" });
    act(() => window.dispatchEvent(new Event("selvane-native-account-cleared")));
    expect(await screen.findByRole("heading", { name: "账号访问已停止" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "登录其他账号" }));
    expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
  });

  it("a session cleared while nobody is signed in changes nothing", async () => {
    native.state = ready;
    render(<AppRoot requests={requests()} />);
    await screen.findByRole("heading", { name: "登录工作台" });
    window.dispatchEvent(new Event("selvane-native-session-cleared"));
    expect(screen.queryByText("登录状态已失效")).toBeNull();
  });
});
