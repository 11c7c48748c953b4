import { StrictMode } from "react";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { RequestClient, type ClientRequestFunction } from "../native/request_client";
import { navigate, POLL_INTERVAL_MS } from "../shell/testing";
import { AppRoot } from ".";
import { create_print_snapshot } from "../results/print_snapshot";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

type Reply = { status: number; body: unknown };

// A small stand-in for the service behind the request client: answers by path, records what was
// sent, and tells when the answer to a path has reached the shell.
function fake_service(routes: Record<string, () => Reply | Promise<Reply>>) {
  const sent: Array<{ path: string; body: unknown }> = [];
  const arrivals: Array<{ path: string; settled: Promise<void> }> = [];
  const fetchImpl = async (url: string, init: RequestInit) => {
    const path = url.replace(/^\/api/, "");
    sent.push({ path, body: init.body ? JSON.parse(String(init.body)) : undefined });
    const route = routes[path];
    const reply = route ? await route() : { status: 404, body: { error: "not found" } };
    return new Response(JSON.stringify(reply.body), {
      status: reply.status,
      headers: { "Content-Type": "application/json" },
    });
  };
  const client = RequestClient({ fetchImpl });
  const watched = Object.assign(
    (path: string, body?: unknown) => {
      const call = body === undefined ? client(path) : client(path, body);
      arrivals.push({ path, settled: call.then(ignore, ignore) });
      return call;
    },
    { download: client.download },
  ) as ClientRequestFunction;
  /** Settles once the first call to `path`, already sent, has been answered to the shell, either way. */
  const answered = (path: string) => {
    const call = arrivals.find((arrival) => arrival.path === path);
    if (call === undefined) throw new Error(`${path} was not asked`);
    return call.settled;
  };
  return { sent, answered, requests: { service_request: watched, long_service_request: watched } };
}

const ignore = () => undefined;

/** One turn of the event loop: what the shell does with an answer it has is promise work, all run
 *  before the turn ends. */
async function shell_done_with_answers() {
  await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
}

const me = {
  account: { id: "a1", username: "13800138000", name: "小林", role: "teacher" },
  modules: [],
  profiles: [],
};

// A signed-in member whose sign-out is answered with `logout` and ends the session, and who can
// sign in again.
function returning_member(logout: () => Reply) {
  let signedIn = true;
  return fake_service({
    "/status": () => ({ status: 200, body: { authenticated: signedIn } }),
    "/login": () => {
      signedIn = true;
      return { status: 200, body: { ok: true } };
    },
    "/me": () => ({ status: 200, body: me }),
    "/learning": () => ({ status: 200, body: {} }),
    "/ai-consent": () => ({ status: 200, body: {} }),
    "/logout": () => {
      const reply = logout();
      signedIn = false;
      return reply;
    },
  });
}

describe("signed-in shell", () => {
  beforeEach(() => {
    window.history.replaceState({}, "", "/login");
    navigate("/login", true);
  });

  it("signs in, shows the workspace, and a 401 while polling lands on the sign-in page", async () => {
    let signedIn = false;
    let meStatus = 200;
    const { sent, requests } = fake_service({
      "/status": () => ({ status: 200, body: { authenticated: signedIn } }),
      "/login": () => {
        signedIn = true;
        return { status: 200, body: { ok: true } };
      },
      "/me": () => (meStatus === 200 ? { status: 200, body: me } : { status: 401, body: { error: "登录已失效" } }),
      "/learning": () => ({ status: 200, body: {} }),
      "/ai-consent": () => ({ status: 200, body: { state: "none" } }),
    });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      render(<AppRoot requests={requests} />);
      fireEvent.change(await screen.findByLabelText("登录手机号"), { target: { value: "13800138000" } });
      fireEvent.change(screen.getByLabelText("密码"), { target: { value: "secret12" } });
      fireEvent.click(screen.getByRole("button", { name: "登录" }));
      expect(await screen.findByRole("button", { name: "退出登录" })).toBeInTheDocument();
      expect(window.location.pathname).toBe("/home");
      expect(sent.find((call) => call.path === "/login")?.body).toMatchObject({
        phone: "13800138000",
        platform: "windows",
      });

      meStatus = 401;
      await act(async () => {
        await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
      });
      expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
      expect(window.location.pathname).toBe("/login");
    } finally {
      vi.useRealTimers();
    }
  });

  it("a failed sign-out keeps the user signed in with the error shown", async () => {
    const { requests } = fake_service({
      "/status": () => ({ status: 200, body: { authenticated: true } }),
      "/me": () => ({ status: 200, body: me }),
      "/learning": () => ({ status: 200, body: {} }),
      "/ai-consent": () => ({ status: 200, body: {} }),
      "/logout": () => ({ status: 500, body: { error: "退出暂未完成" } }),
    });
    render(<AppRoot requests={requests} />);
    fireEvent.click(await screen.findByRole("button", { name: "退出登录" }));
    expect(await screen.findByText("退出暂未完成")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "退出登录" })).toBeInTheDocument();
  });

  const UNCONFIRMED = "已清除此设备的登录状态。网络未能确认服务端退出，请连接网络后重新登录。";
  it.each([
    { answer: UNCONFIRMED, warned: true },
    { answer: "登录已失效", warned: false },
  ])("a sign-out answered 401 $answer lands on the sign-in page, warned: $warned", async ({ answer, warned }) => {
    const { answered, requests } = returning_member(() => ({ status: 401, body: { error: answer } }));
    render(<AppRoot requests={requests} />);
    fireEvent.click(await screen.findByRole("button", { name: "退出登录" }));
    expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
    expect(window.location.pathname).toBe("/login");
    // The sign-out's own answer settles once the expiry has shown the sign-in page: what it shows
    // is judged only once the shell has it.
    await answered("/logout");
    await shell_done_with_answers();
    const alerts = screen.queryAllByRole("alert").map((alert) => alert.textContent);
    expect(alerts).toEqual(warned ? [expect.stringContaining(UNCONFIRMED)] : []);

    // The warning belongs to the account that left: the next sign-in does not carry it along.
    fireEvent.change(screen.getByLabelText("登录手机号"), { target: { value: "13800138000" } });
    fireEvent.change(screen.getByLabelText("密码"), { target: { value: "secret12" } });
    fireEvent.click(screen.getByRole("button", { name: "登录" }));
    expect(await screen.findByRole("button", { name: "退出登录" })).toBeInTheDocument();
    expect(screen.queryByText(UNCONFIRMED)).toBeNull();
  });

  it("no poll goes out while the sign-out's /logout is on its way", async () => {
    let answer_logout = (_reply: Reply) => {};
    const { sent, requests } = fake_service({
      "/status": () => ({ status: 200, body: { authenticated: true } }),
      "/me": () => ({ status: 200, body: me }),
      "/learning": () => ({ status: 200, body: {} }),
      "/ai-consent": () => ({ status: 200, body: {} }),
      "/logout": () => new Promise<Reply>((resolve) => (answer_logout = resolve)),
    });
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      render(<AppRoot requests={requests} />);
      fireEvent.click(await screen.findByRole("button", { name: "退出登录" }));
      await vi.waitFor(() => expect(sent.map((call) => call.path)).toContain("/logout"), { timeout: HANG_LIMIT_MS });
      const before = sent.length;
      await act(async () => {
        await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS * 2);
      });
      expect(sent.slice(before)).toEqual([]);
      answer_logout({ status: 200, body: { ok: true } });
      expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
    } finally {
      vi.useRealTimers();
    }
  });

  it("a session end heard while signing out is the sign-out's own: the sign-in page follows and works", async () => {
    const { requests } = returning_member(() => {
      // A request still on the wire is refused once the session is gone, and its clean-up runs.
      window.dispatchEvent(new Event("selvane-native-session-cleared"));
      return { status: 200, body: { ok: true } };
    });
    render(<AppRoot requests={requests} />);
    fireEvent.click(await screen.findByRole("button", { name: "退出登录" }));
    expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
    expect(screen.queryByText("登录状态已失效")).toBeNull();

    fireEvent.change(screen.getByLabelText("登录手机号"), { target: { value: "13800138000" } });
    fireEvent.change(screen.getByLabelText("密码"), { target: { value: "secret12" } });
    fireEvent.click(screen.getByRole("button", { name: "登录" }));
    expect(await screen.findByRole("button", { name: "退出登录" })).toBeInTheDocument();
  });

  it("signing out drops a result print that is still open", async () => {
    const { sent, requests } = fake_service({
      "/status": () => ({ status: 200, body: { authenticated: true } }),
      "/me": () => ({ status: 200, body: me }),
      "/learning": () => ({ status: 200, body: {} }),
      "/ai-consent": () => ({ status: 200, body: {} }),
      "/logout": () => ({ status: 200, body: { ok: true } }),
    });
    render(<AppRoot requests={requests} />);
    const signOut = await screen.findByRole("button", { name: "退出登录" });
    // The print draws in a React root of its own, outside the testing library's.
    const print = await act(() => create_print_snapshot("我的成果", "正文"));
    await act(() => print.ready);
    fireEvent.click(signOut);
    expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
    expect(print.isInvalidated()).toBe(true);
    expect(document.getElementById("result-print-snapshot")).toBeNull();
    expect(sent.map((call) => call.path)).toContain("/logout");
  });

  it("opens the workspace when the page renders in strict mode", async () => {
    // The page entry renders in strict mode, which mounts, removes and mounts again at once in a
    // development build; that rehearsal must not leave the shell refusing its own requests.
    const { sent, requests } = fake_service({
      "/status": () => ({ status: 200, body: { authenticated: true } }),
      "/me": () => ({ status: 200, body: me }),
      "/learning": () => ({ status: 200, body: {} }),
      "/ai-consent": () => ({ status: 200, body: {} }),
    });
    render(
      <StrictMode>
        <AppRoot requests={requests} />
      </StrictMode>,
    );
    expect(await screen.findByRole("button", { name: "退出登录" })).toBeInTheDocument();
    expect(screen.queryByText("账号访问已停止，本次操作未发送。")).toBeNull();
    expect(sent.map((call) => call.path)).toContain("/me");
  });

  it("an unreachable service at start shows the sign-in page with the connection strip", async () => {
    const client = Object.assign(vi.fn().mockRejectedValue(new Error("连接暂时中断，请检查网络后重试。")), {
      download: vi.fn(),
    });
    render(<AppRoot requests={{ service_request: client, long_service_request: client }} />);
    expect(await screen.findByText("连接暂时中断，请检查网络后重试。")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "重新连接" })).toBeInTheDocument();
    const paths = client.mock.calls.map(([path]) => path);
    expect(paths).toContain("/status");
    expect(paths).not.toContain("/me");
  });

  it("a role change seen by the /me poll re-routes at once", async () => {
    let role = "technical";
    const { requests } = fake_service({
      "/status": () => ({ status: 200, body: { authenticated: true } }),
      "/me": () => ({ status: 200, body: { ...me, account: { ...me.account, role } } }),
      "/ai-consent": () => ({ status: 200, body: {} }),
    });
    navigate("/tool-settings", true);
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      render(<AppRoot requests={requests} />);
      expect(await screen.findByRole("button", { name: "工具设置" })).toHaveAttribute("aria-current", "page");
      expect(window.location.pathname).toBe("/tool-settings");

      role = "operations";
      await act(async () => {
        await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
      });
      expect(window.location.pathname).toBe("/home");
      expect(await screen.findByText("已返回你的工作台")).toBeInTheDocument();
      expect(screen.queryByRole("button", { name: "工具设置" })).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it("a /me reply without an account keeps the sign-in page up with the reason", async () => {
    const { requests } = fake_service({
      "/status": () => ({ status: 200, body: { authenticated: true } }),
      "/me": () => ({ status: 200, body: { modules: [] } }),
    });
    render(<AppRoot requests={requests} />);
    expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
    expect(screen.getByText("账号资料读取失败，请稍后重试。")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "重新连接" })).toBeInTheDocument();
  });
});
