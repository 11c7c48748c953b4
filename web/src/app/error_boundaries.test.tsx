import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { RequestClient } from "../native/request_client";
import { navigate } from "../shell/testing";
import { expect_printed_error } from "../ui/testing/printed";
import { AppRoot } from ".";

// A view and a piece of the frame that fail to render while the test says so.
const failing = vi.hoisted(() => ({ view: false, frame: false }));
// React reports each failure a boundary catches.
const fail = (part: keyof typeof failing) => {
  failing[part] = true;
  expect_printed_error(new RegExp(`${part} failed`));
};

vi.mock("./view_table", async () => {
  const { lazy } = await import("react");
  function StaffHome() {
    if (failing.view) throw new Error("view failed");
    return <p>员工首页</p>;
  }
  function AccountSecurity() {
    if (failing.view) throw new Error("view failed");
    return <p>账号与安全</p>;
  }
  return {
    VIEW_TABLE: {
      "staff-home": lazy(async () => ({ default: StaffHome })),
      "account-security": lazy(async () => ({ default: AccountSecurity })),
    },
  };
});

vi.mock("../shell/SideMenu", async (original) => {
  const { SideMenu } = await original<typeof import("../shell/SideMenu")>();
  return {
    SideMenu: (props: Parameters<typeof SideMenu>[0]) => {
      if (failing.frame) throw new Error("frame failed");
      return <SideMenu {...props} />;
    },
  };
});

function service() {
  const sent: string[] = [];
  const routes: Record<string, unknown> = {
    "/status": { authenticated: true },
    "/me": { account: { id: "x1", username: "u", name: "韩工", role: "technical" }, modules: [] },
    "/ai-consent": {},
    "/logout": { ok: true },
  };
  const client = RequestClient({
    fetchImpl: async (url: string) => {
      const path = url.replace(/^\/api/, "");
      sent.push(path);
      if (path === "/logout") routes["/status"] = { authenticated: false };
      const found = Object.hasOwn(routes, path);
      return new Response(JSON.stringify(found ? routes[path] : { error: "not found" }), {
        status: found ? 200 : 404,
        headers: { "Content-Type": "application/json" },
      });
    },
  });
  return { sent, requests: { service_request: client, long_service_request: client } };
}

describe("error boundaries", () => {
  beforeEach(() => {
    window.history.replaceState({}, "", "/login");
    navigate("/home", true);
    failing.view = false;
    failing.frame = false;
  });

  it("a view that fails to render keeps the frame and renders again on request", async () => {
    fail("view");
    render(<AppRoot requests={service().requests} />);
    const strip = await screen.findByRole("alert");
    expect(strip).toHaveTextContent("此页面暂时无法显示，请重新加载。");
    expect(screen.getByRole("navigation", { name: "工作台导航" })).toBeInTheDocument();

    failing.view = false;
    fireEvent.click(within(strip).getByRole("button", { name: "重新加载" }));
    expect(await screen.findByText("员工首页")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a view that failed at one address renders at the next without a reload", async () => {
    render(<AppRoot requests={service().requests} />);
    await screen.findByText("员工首页");
    fail("view");
    act(() => navigate("/account/security/phone"));
    expect(await screen.findByRole("alert")).toHaveTextContent("此页面暂时无法显示，请重新加载。");

    failing.view = false;
    act(() => navigate("/account/security/ai"));
    expect(await screen.findByText("账号与安全")).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("a view that fails to render offers sign-out", async () => {
    fail("view");
    const { sent, requests } = service();
    render(<AppRoot requests={requests} />);
    fireEvent.click(within(await screen.findByRole("alert")).getByRole("button", { name: "退出登录" }));
    expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
    expect(sent).toContain("/logout");
  });

  it("a shell that fails to render offers a fresh start and sign-out instead of a blank page", async () => {
    fail("frame");
    const { sent, requests } = service();
    render(<AppRoot requests={requests} />);
    expect(await screen.findByText("工作台暂时无法显示，请重新加载。")).toBeInTheDocument();

    failing.frame = false;
    fireEvent.click(screen.getByRole("button", { name: "重新加载" }));
    expect(await screen.findByRole("button", { name: "退出登录" })).toBeInTheDocument();
    expect(screen.getByRole("navigation", { name: "工作台导航" })).toBeInTheDocument();

    fail("frame");
    act(() => navigate("/management"));
    await screen.findByText("工作台暂时无法显示，请重新加载。");
    fireEvent.click(screen.getByRole("button", { name: "退出登录" }));
    expect(await screen.findByRole("heading", { name: "登录工作台" })).toBeInTheDocument();
    expect(sent).toContain("/logout");
    expect(window.location.pathname).toBe("/login");
  });
});
