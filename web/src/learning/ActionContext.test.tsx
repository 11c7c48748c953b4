import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { current_route_path } from "../shell";
import { create_test_shell, ShellTestProvider } from "../shell/testing";
import { ActionContext } from "./ActionContext";
import { LEARNING_PAGE_KEY } from "./learning_page_state";

const SNAPSHOT = {
  enrollments: [{ id: "enr-7", class_id: "c1" }],
  actions: [
    {
      id: "act-1",
      enrollment_id: "enr-7",
      title: "拍一条介绍招牌菜的视频",
      done: false,
      due: Date.parse("2025-05-01T16:30:00Z"),
      tool_id: "P01",
      success_criteria: "能听清声音",
    },
  ],
};

function shell() {
  return create_test_shell({ path: "/tools/P01/action/act-1", request: async () => SNAPSHOT });
}

describe("the action block of a tool page", () => {
  it("shows the action's requirement, files tasks under its enrolment and leads back to its row", async () => {
    const session = shell();
    const loaded = vi.fn();
    render(
      <ShellTestProvider shell={session}>
        <ActionContext actionId="act-1" toolId="P01" onLoading={vi.fn()} onLoaded={loaded} />
      </ShellTestProvider>,
    );
    const block = await screen.findByRole("region", { name: "本次行动要求" });
    expect(await screen.findByText("拍一条介绍招牌菜的视频")).toBeInTheDocument();
    expect(block).toHaveTextContent("完成标准：能听清声音");
    expect(block).toHaveTextContent("截止：2025/5/2 00:30:00（北京时间）");
    expect(loaded).toHaveBeenCalledWith("enr-7");

    await userEvent.click(screen.getByRole("button", { name: "返回这条行动" }));
    expect(current_route_path()).toBe("/learning");
    expect(session.state.get().records.scoped[LEARNING_PAGE_KEY]).toMatchObject({
      selectedEnrollment: "enr-7",
      actionTarget: "act-1",
    });
  });

  it("refuses an action of another tool and keeps the tool page waiting", async () => {
    const loaded = vi.fn();
    render(
      <ShellTestProvider shell={shell()}>
        <ActionContext actionId="act-1" toolId="P04" onLoading={vi.fn()} onLoaded={loaded} />
      </ShellTestProvider>,
    );
    expect(await screen.findByText("这条行动暂时无法打开，请回到我的学习查看。")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "返回我的学习" })).toBeInTheDocument();
    expect(loaded).not.toHaveBeenCalled();
  });
});
