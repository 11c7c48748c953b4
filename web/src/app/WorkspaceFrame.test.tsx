import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { BEFORE_LEAVE_EVENT, navigate } from "../shell/testing";
import { signed_in_service } from "./testing/signed_in_service";
import { AppRoot } from ".";

const teacher = {
  account: { id: "t1", username: "13800138001", name: "周老师", role: "teacher" },
  modules: [],
  profiles: [],
};

async function open_shell(me: unknown, extra?: Record<string, unknown>) {
  const view = render(<AppRoot requests={signed_in_service(me, { "/learning": {}, "/tasks": [], ...extra })} />);
  await screen.findByRole("button", { name: "退出登录" });
  return view;
}

function side_menu() {
  return within(screen.getByRole("navigation", { name: "工作台导航" }));
}

function back(): Event {
  const event = new Event("selvane-back", { cancelable: true });
  act(() => {
    window.dispatchEvent(event);
  });
  return event;
}

describe("workspace frame", () => {
  beforeEach(() => {
    // Another address first, so the page's path store hears of "/home".
    window.history.replaceState({}, "", "/login");
    navigate("/home", true);
  });

  it("gives a technical account its menu, bottom navigation and status bar", async () => {
    await open_shell({ account: { id: "x1", username: "u", name: "韩工", role: "technical" }, modules: [] });
    expect(
      side_menu()
        .getAllByRole("button")
        .map((button) => button.getAttribute("aria-label")),
    ).toEqual(["工作台", "业务管理", "班级与带教", "工作人员", "工具设置", "我的 / 关于"]);
    const bottom = within(screen.getByRole("navigation", { name: "常用导航" }));
    expect(bottom.getAllByRole("button").map((button) => button.textContent)).toEqual(["首页", "管理", "带教", "我的"]);
    expect(bottom.getByRole("button", { name: "首页" })).toHaveAttribute("aria-current", "page");
    expect(screen.getByText("数据独立保存")).toBeInTheDocument();
    expect(document.querySelector(".sidebar-bottom small")).toHaveTextContent("技术管理");

    // Side-bar icons at 20 px, the menu toggle's chevron at 17 px, the notice strip's icon at 18 px.
    const widths = side_menu()
      .getAllByRole("button")
      .map((button) => button.querySelector("svg")?.getAttribute("width"));
    expect(new Set(widths)).toEqual(new Set(["20"]));
    expect(screen.getByRole("button", { name: "展开菜单" }).querySelector("svg")).toHaveAttribute("width", "17");
    expect(document.querySelector(".notice-strip svg")).toHaveAttribute("width", "18");

    fireEvent.click(side_menu().getByRole("button", { name: "工作人员" }));
    expect(window.location.pathname).toBe("/staff-invites");
    expect(side_menu().getByRole("button", { name: "工作人员" })).toHaveClass("active");
    expect(document.querySelector('[data-view="staff"]')).toBeInTheDocument();
  });

  it("takes a member in the content mode from 全部能力 to the guided workflow", async () => {
    const me = {
      account: { id: "m1", username: "u", name: "小林", role: "member", tier: "standard", expires: Date.now() - 1000 },
      modules: [],
      profiles: [],
      newTaskRoute: "prompt-r1",
    };
    await open_shell(me, { "/business-profile": { ready: true, profileId: "p1" } });
    expect(document.querySelector(".sidebar-bottom small")).toHaveTextContent("会员已到期");
    expect(screen.queryByText("数据独立保存")).toBeNull();

    fireEvent.click(side_menu().getByRole("button", { name: "全部能力" }));
    expect(window.location.pathname).toBe("/prompt-r1");
    expect(side_menu().getByRole("button", { name: "全部能力" })).toHaveClass("active");
    expect(
      within(screen.getByRole("navigation", { name: "常用导航" })).getByRole("button", { name: "工具" }),
    ).toHaveAttribute("aria-current", "page");
    expect(
      await screen.findByText("新 AI 任务需要先阅读并同意使用说明；已有资料、成果和导出仍可使用。"),
    ).toBeInTheDocument();
    expect(document.querySelector('[data-view="guided-workflow-r1"]')).toBeInTheDocument();
  });

  it("a back request does nothing at home and elsewhere returns home in place of the entry", async () => {
    await open_shell(teacher);
    const atHome = back();
    expect(atHome.defaultPrevented).toBe(false);
    expect(window.location.pathname).toBe("/home");

    fireEvent.click(side_menu().getByRole("button", { name: "课程发布" }));
    expect(window.location.pathname).toBe("/learning");
    const entries = window.history.length;
    expect(back().defaultPrevented).toBe(true);
    await waitFor(() => expect(window.location.pathname).toBe("/home"));
    expect(window.history.length).toBe(entries);
    expect(side_menu().getByRole("button", { name: "工作台" })).toHaveClass("active");
  });

  it("asks before a back request drops unsaved work", async () => {
    const unsaved = (event: Event) => (event as CustomEvent<string[]>).detail.push("课程草稿尚未保存。");
    window.addEventListener(BEFORE_LEAVE_EVENT, unsaved);
    try {
      await open_shell(teacher);
      fireEvent.click(side_menu().getByRole("button", { name: "课程发布" }));
      back();
      fireEvent.click(await screen.findByRole("button", { name: "继续编辑", hidden: true }));
      await waitFor(() => expect(screen.queryByText("课程草稿尚未保存。")).toBeNull());
      expect(window.location.pathname).toBe("/learning");

      back();
      fireEvent.click(await screen.findByRole("button", { name: "放弃修改并返回首页", hidden: true }));
      await waitFor(() => expect(window.location.pathname).toBe("/home"));
    } finally {
      window.removeEventListener(BEFORE_LEAVE_EVENT, unsaved);
    }
  });

  it("the open menu takes the back request and Escape before the page does", async () => {
    const { container } = await open_shell(teacher);
    fireEvent.click(side_menu().getByRole("button", { name: "课程发布" }));
    const frame = container.querySelector(".app-shell")!;

    fireEvent.click(screen.getByRole("button", { name: "展开菜单" }));
    expect(frame).toHaveClass("cv-menu-open");
    expect(screen.getByRole("button", { name: "收起菜单" })).toHaveAttribute("aria-expanded", "true");
    expect(back().defaultPrevented).toBe(true);
    expect(frame).not.toHaveClass("cv-menu-open");
    expect(window.location.pathname).toBe("/learning");

    fireEvent.click(screen.getByRole("button", { name: "展开菜单" }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(frame).not.toHaveClass("cv-menu-open");

    fireEvent.click(screen.getByRole("button", { name: "展开菜单" }));
    fireEvent.click(screen.getByRole("button", { name: "关闭菜单" }));
    expect(frame).not.toHaveClass("cv-menu-open");

    fireEvent.click(screen.getByRole("button", { name: "展开菜单" }));
    fireEvent.click(side_menu().getByRole("button", { name: "工作台" }));
    expect(frame).not.toHaveClass("cv-menu-open");
    expect(window.location.pathname).toBe("/home");
  });
});
