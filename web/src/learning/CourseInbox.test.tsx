import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { create_test_shell, ShellTestProvider } from "../shell/testing";
import CourseInbox from "./CourseInbox";

const session = (index: number) => ({
  id: "s" + index,
  enrollment_id: "e1",
  course: "起号营",
  starts: Date.now() + 86_400_000,
  duration: 30,
  status: "proposed",
  topic: "话题" + index,
});

describe("course messages on the home page", () => {
  it("shows four rows, then four more per press, and says how many remain", async () => {
    const reply = {
      sessions: Array.from({ length: 8 }, (_, index) => session(index)),
      guidance: [
        {
          id: "g1",
          enrollment_id: "e1",
          followup_id: "f1",
          course: "起号营",
          created: 0,
          question: "学员卡壳：怎么开头",
        },
      ],
    };
    render(
      <ShellTestProvider shell={create_test_shell({ request: async () => reply })}>
        <CourseInbox />
      </ShellTestProvider>,
    );
    expect(await screen.findByRole("heading", { name: "课程消息" })).toBeInTheDocument();
    expect(screen.getAllByRole("button", { name: "查看并确认时间" })).toHaveLength(4);
    await userEvent.click(screen.getByRole("button", { name: "展开更多课程消息（还有5条）" }));
    await userEvent.click(screen.getByRole("button", { name: "展开更多课程消息（还有1条）" }));
    expect(screen.getByText("怎么开头")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /展开更多/ })).not.toBeInTheDocument();
  });

  it("a first read that fails shows the failure line alone and reads again on request", async () => {
    const request = vi
      .fn()
      .mockRejectedValueOnce(new Error("连接暂时中断"))
      .mockResolvedValue({ sessions: [session(1)] });
    render(
      <ShellTestProvider shell={create_test_shell({ request })}>
        <CourseInbox />
      </ShellTestProvider>,
    );
    expect(await screen.findByText(/课程消息暂时没有更新/)).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "重新读取课程消息" }));
    expect(await screen.findByText("请确认辅导时间")).toBeInTheDocument();
    expect(screen.queryByText(/课程消息暂时没有更新/)).not.toBeInTheDocument();
  });
});
