import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { ShellTestProvider } from "../shell/testing";
import TeachingView from "./TeachingView";

const TECHNICAL = {
  account: { id: "hq", username: "hq", name: "周经理", role: "technical" },
  modules: [],
  profiles: [],
};

const person = (id: string, name: string, role: string, status = "active") => ({
  id,
  name,
  username: id,
  role,
  status,
});

type Request = (path: string, body?: unknown) => Promise<unknown>;

function mount(accounts: unknown[], learning: Record<string, unknown>, request: Request = vi.fn(async () => ({}))) {
  render(
    <ShellTestProvider
      account={TECHNICAL}
      request={request}
      records={{ management: { accounts }, learning: { enrollments: [], classes: [], ...learning } }}
    >
      <TeachingView />
    </ShellTestProvider>,
  );
  return request;
}

const enrollment = {
  id: "e1",
  class_id: "c1",
  student: "王小店",
  title: "起号营",
  mode: "personal",
  starts: Date.UTC(2025, 8, 1),
};

describe("the teaching page", () => {
  it("without active teachers or assistants offers no creation or hand-over, and names the unknown", () => {
    mount([person("t9", "孙讲师", "teacher", "inactive")], {
      classes: [{ id: "c1", title: "起号营", teacher_id: "gone", starts: Date.UTC(2025, 8, 1) }],
      enrollments: [enrollment],
    });
    expect(screen.getByText("还没有有效讲师账号，请先由技术管理配置人员。")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "创建班级" })).toBeDisabled();
    expect(screen.getByRole("cell", { name: "待核实人员" })).toBeInTheDocument();
    expect(screen.getByRole("cell", { name: "未分配" })).toBeInTheDocument();
    expect(screen.getByText("2025/9/1 · 个人日程")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "更换助教" }));
    expect(screen.getByRole("button", { name: "确认交接" })).toBeDisabled();
  });

  it("keeps one editing form open at a time", () => {
    mount([person("t1", "张讲师", "teacher"), person("a1", "李助教", "assistant")], {
      classes: [{ id: "c1", title: "起号营", teacher_id: "t1" }],
      enrollments: [{ ...enrollment, assistant_id: "a1" }],
    });
    fireEvent.click(screen.getByRole("button", { name: "调整班级" }));
    expect(screen.getByRole("heading", { name: "调整班级" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "更换助教" }));
    expect(screen.queryByRole("heading", { name: "调整班级" })).toBeNull();
    expect(screen.getByRole("heading", { name: "更换助教 · 王小店" })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "调整班级" }));
    expect(screen.queryByRole("heading", { name: /更换助教/ })).toBeNull();
  });

  it("enrols the only member with the only assistant and class as fixed values, an empty allowance as 0", async () => {
    const request = vi.fn<Request>(async () => ({}));
    mount(
      [person("m1", "王小店", "member"), person("a1", "李助教", "assistant"), person("m2", "停用会员", "member", "x")],
      { classes: [{ id: "c1", title: "起号营", teacher_id: "t1" }] },
      request,
    );
    const form = screen.getByRole("button", { name: "确认报名" }).closest("form") as HTMLFormElement;
    expect(within(form).queryByRole("button", { name: "会员" })).toBeNull();
    expect(within(form).getByText("王小店")).toBeInTheDocument();
    fireEvent.change(within(form).getByRole("spinbutton", { name: "本次学习额度" }), { target: { value: "" } });
    fireEvent.change(within(form).getByRole("textbox", { name: "报名单号" }), { target: { value: "R-1" } });
    fireEvent.submit(form);
    await waitFor(() =>
      expect(request).toHaveBeenCalledWith("/enroll", {
        accountId: "m1",
        assistantId: "a1",
        classId: "c1",
        mode: "class",
        points: 0,
        reference: "R-1",
      }),
    );
  });

  it("creates a class again with the same request id until its content changes", async () => {
    const request = vi.fn<Request>(async (path) => {
      if (path === "/class-create") throw new Error("服务暂时繁忙");
      return {};
    });
    mount([person("t1", "张讲师", "teacher")], {}, request);
    const form = screen.getByRole("button", { name: "创建班级" }).closest("form") as HTMLFormElement;
    fireEvent.change(within(form).getByRole("textbox", { name: "班级名称" }), { target: { value: "九月营" } });
    fireEvent.click(within(form).getByRole("button", { name: /^新班级负责讲师 / }));
    fireEvent.click(within(form).getByRole("button", { name: "张讲师" }));
    fireEvent.change(form.querySelector("input[name=startDate]") as HTMLInputElement, {
      target: { value: "2025-09-01" },
    });
    const ids = async (count: number) => {
      fireEvent.submit(form);
      await waitFor(() => expect(request.mock.calls.filter(([path]) => path === "/class-create")).toHaveLength(count));
      await screen.findByRole("button", { name: "创建班级" });
      return request.mock.calls
        .filter(([path]) => path === "/class-create")
        .map((call) => (call as unknown[])[1] as { requestId: string })
        .map((body) => body.requestId);
    };
    await ids(1);
    await waitFor(() => expect(screen.getByRole("button", { name: "创建班级" })).toBeEnabled());
    const [first, second] = await ids(2);
    expect(second).toBe(first);
    fireEvent.change(within(form).getByRole("textbox", { name: "班级名称" }), { target: { value: "十月营" } });
    await waitFor(() => expect(screen.getByRole("button", { name: "创建班级" })).toBeEnabled());
    const third = (await ids(3))[2];
    expect(third).not.toBe(first);
    expect(screen.getByRole("textbox", { name: "班级名称" })).toHaveValue("十月营");
  });
});
