import { render, screen } from "@testing-library/react";
import type { AccountSnapshot } from "../shell";
import { create_test_shell, ShellTestProvider } from "../shell/testing";
import { pass_first_frame } from "../ui/testing/first_frame";
import LearningView from "./LearningView";
import { INITIAL_PAGE_STATE, LEARNING_PAGE_KEY } from "./learning_page_state";

const ENROLLMENT = {
  id: "enr-1",
  account_id: "m-1",
  class_id: "class-1",
  student: "演示门店",
  title: "21天陪跑",
  mode: "online",
  starts: "2026-12-01T00:00:00Z",
  expires: "2026-12-22T00:00:00Z",
};
const ACTION = { id: "act-1", enrollment_id: "enr-1", title: "拍一条口播", done: false, due: "", tool_id: "P08" };
const LEARNING = {
  enrollments: [ENROLLMENT],
  classes: [{ id: "class-1", title: "一期班" }],
  actions: [ACTION],
  progress: [{ enrollmentId: "enr-1", day: 3 }],
};

function account(role: string): AccountSnapshot {
  return { account: { id: "acc-" + role, username: "13800138000", name: "周老师", role }, modules: [], profiles: [] };
}

function LessonPreparation() {
  return (
    <section className="panel">
      <h2>准备与发布课程</h2>
    </section>
  );
}

function open_page(role: string, page = INITIAL_PAGE_STATE) {
  const shell = create_test_shell({
    account: account(role),
    records: { learning: LEARNING, scoped: { [LEARNING_PAGE_KEY]: page } },
  });
  render(
    <ShellTestProvider shell={shell}>
      <LearningView LessonPreparation={LessonPreparation} />
    </ShellTestProvider>,
  );
  return shell;
}

const headings = () => screen.getAllByRole("heading", { level: 2 }).map((heading) => heading.textContent);

describe("the learning page's first frame", () => {
  it.each([
    [
      "teacher",
      ["班级学习概况"],
      [
        "准备与发布课程",
        "当前学员：演示门店",
        "本次学习进度",
        "课程与笔记",
        "三天落地行动",
        "课程成果归档",
        "一对一辅导安排",
        "待跟进事项",
      ],
    ],
    [
      "member",
      ["21天陪跑 · #enr-1", "本次学习进度"],
      ["课程与笔记", "三天落地行动", "课程成果归档", "我的问题与助教指导", "一对一辅导安排"],
    ],
  ])("of a %s draws the first screen, and the panels under it after that frame", async (role, first, later) => {
    open_page(role);
    expect(headings()).toEqual(first);
    await pass_first_frame();
    expect(headings()).toEqual([...first, ...later]);
    expect(screen.getByText("拍一条口播")).toBeVisible();
  });

  it("scrolls to a target under the first screen once it is drawn, then forgets it", async () => {
    const scrolled: string[] = [];
    const scroll = vi.spyOn(Element.prototype, "scrollIntoView").mockImplementation(function (this: Element) {
      scrolled.push(this.id);
    });
    try {
      const shell = open_page("teacher", { ...INITIAL_PAGE_STATE, actionTarget: "act-1" });
      expect(scrolled).toEqual([]);
      await pass_first_frame();
      expect(scrolled).toEqual(["action-act-1"]);
      expect(shell.state.get().records.scoped[LEARNING_PAGE_KEY]).toMatchObject({ actionTarget: null });
    } finally {
      scroll.mockRestore();
    }
  });
});
