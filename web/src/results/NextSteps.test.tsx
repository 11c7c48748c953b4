import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { NextSteps } from "./NextSteps";
import type { TaskRecord, ToolRecord } from "./task_record";
import { completed_task, tool } from "./testing/records";

const TOOLS = [
  tool("P08", "60秒口播脚本"),
  tool("P09", "拍摄分镜"),
  tool("P10", "封面设计"),
  tool("P18", "手机剪辑指导"),
  tool("P06", "文案合规检测"),
  tool("P15", "违规申诉文案"),
];

function show(task: TaskRecord, modules: ToolRecord[] = TOOLS) {
  const onContinue = vi.fn();
  render(<NextSteps task={task} modules={modules} onContinue={onContinue} />);
  return onContinue;
}

const script_task = (script = "大家好，今天说说门店。") =>
  completed_task({ module_id: "P08", result_data: { type: "script", output: { script } } });

describe("NextSteps", () => {
  it("hands the extracted script to the storyboard tool and offers the other tools", async () => {
    const user = userEvent.setup();
    const task = script_task();
    const onContinue = show(task);
    expect(screen.getByRole("region", { name: "建议下一步" })).toHaveClass("result-next", "handoff");
    expect(screen.getByRole("heading", { name: "下一步：拍摄分镜" })).toBeInTheDocument();
    expect(screen.getByText("口播稿已经完成，接下来安排每个镜头怎么拍。")).toBeInTheDocument();
    expect(screen.getByText("查看或调整要带入的口播稿")).toBeInTheDocument();
    expect(screen.getByText("仅带入口播稿。标题、发布配文和自检仍保留在本份成果中。")).toBeInTheDocument();
    expect(
      screen.getByText("沿用当前账号，带入内容后可检查和修改。进入工具不扣分，提交生成任务才使用额度。"),
    ).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "下一步：拍摄分镜" }));
    expect(onContinue).toHaveBeenCalledWith(TOOLS[1], { script: "大家好，今天说说门店。" }, task);

    await user.click(screen.getByText("其他工具（可选）"));
    const others = ["封面设计", "手机剪辑指导"].map((name) => screen.getByRole("button", { name }));
    expect(screen.queryByRole("button", { name: "60秒口播脚本" })).toBeNull();
    expect(others[0]).toBeDisabled();
    await user.type(screen.getByRole("textbox", { name: "想用于其他工具的内容" }), "封面文字");
    await user.click(others[0]);
    expect(onContinue).toHaveBeenLastCalledWith(TOOLS[2], { topic: "封面文字" }, task);
  });

  it("holds the text to carry over in no closed box: fills the box once opened and keeps what was typed", async () => {
    const user = userEvent.setup();
    const script = "大家好，今天说说门店。\n".repeat(20_000);
    const task = script_task(script);
    const onContinue = show(task);
    const summary = screen.getByText("查看或调整要带入的口播稿");
    const folded = summary.closest("details")!;
    expect(folded.querySelector("textarea")).toBeNull();

    await user.click(summary);
    const box = screen.getByRole("textbox", { name: "要带入的内容" });
    expect(box).toHaveValue(script);
    await user.clear(box);
    await user.type(box, "改过的稿");
    await user.click(summary);
    expect(folded.querySelector("textarea")).toBeNull();
    await user.click(summary);
    expect(screen.getByRole("textbox", { name: "要带入的内容" })).toHaveValue("改过的稿");
    await user.click(screen.getByRole("button", { name: "下一步：拍摄分镜" }));
    expect(onContinue).toHaveBeenCalledWith(TOOLS[1], { script: "改过的稿" }, task);
  });

  it("asks for the script of an older record before going on", async () => {
    const user = userEvent.setup();
    const onContinue = show(completed_task({ module_id: "P08" }));
    const next = screen.getByRole("button", { name: "下一步：拍摄分镜" });
    expect(next).toBeDisabled();
    expect(
      screen.getByText("这份旧记录未单独保存口播稿。请展开上方内容框，粘贴要拍摄的口播正文后继续。"),
    ).toBeInTheDocument();
    await user.click(screen.getByText("查看或调整要带入的口播稿"));
    await user.type(screen.getByRole("textbox", { name: "要带入的内容" }), "  ");
    expect(next).toBeDisabled();
    await user.type(screen.getByRole("textbox", { name: "要带入的内容" }), "正文");
    await user.click(next);
    expect(onContinue).toHaveBeenCalledWith(TOOLS[1], { script: "  正文" }, expect.anything());
  });

  it("leads a diagnosis with a violation to the appeal with its prefill", async () => {
    const user = userEvent.setup();
    const task = completed_task({
      module_id: "P01",
      input: { accountReference: "主页情况", violationNotice: "是，已收到违规通知" },
    });
    const onContinue = show(task);
    expect(
      screen.getByText("沿用当前账号，进入后填写下一步需要的真实信息。进入工具不扣分，提交生成任务才使用额度。"),
    ).toBeInTheDocument();
    expect(screen.getAllByRole("textbox").map((box) => box.getAttribute("placeholder"))).toEqual([
      "填写需要带入的文字，再点击下面的工具。",
    ]);
    await user.click(screen.getByRole("button", { name: "下一步：违规申诉文案" }));
    expect(onContinue).toHaveBeenCalledWith(TOOLS[5], { content: "主页情况", violationType: "收到违规通知" }, task);
  });

  it("adds the account type of the chosen bio", async () => {
    const user = userEvent.setup();
    const bio = (style: string) => ({ style, who: `${style}的人`, offer: "提供", contact: "联系" });
    const bios = (prefix: string) => ({ bios: [bio(`${prefix}1`), bio(`${prefix}2`), bio(`${prefix}3`)] });
    const task = completed_task({
      module_id: "P05",
      result_data: { type: "account-kit", output: { personal: bios("个"), business: bios("企") } },
    });
    const onContinue = show(task);
    const next = screen.getByRole("button", { name: "下一步：文案合规检测" });
    expect(next).toBeDisabled();
    await user.click(screen.getByRole("button", { name: "企业认证号 · 企2" }));
    expect(screen.getByRole("button", { name: "企业认证号 · 企2 ✓" })).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByRole("textbox", { name: "要检测的简介（可以修改）" })).toHaveValue("企2的人\n提供\n联系");
    await user.click(next);
    expect(onContinue).toHaveBeenCalledWith(
      TOOLS[4],
      { mode: "检测现有文案", copy: "企2的人\n提供\n联系", accountType: "企业认证号" },
      task,
    );
  });

  it.each([
    [{ enabled: false }, "这个工具暂时暂停，可以先按当前成果完成准备。"],
    [{ allowed: false }, "你的会员暂不能使用这个工具，可以先按当前成果完成准备。"],
    [{ generation: { available: false, reason: "模型维护中" } }, "模型维护中"],
  ])("keeps the next step closed for a target with %j", (fields, line) => {
    show(script_task(), [tool("P09", "拍摄分镜", fields)]);
    expect(screen.getByRole("button", { name: "下一步：拍摄分镜" })).toBeDisabled();
    expect(screen.getByText(line)).toBeInTheDocument();
  });

  it.each([
    ["simulation", "这是演练记录。下一步可演练“拍摄分镜”的填写和提交。"],
    [undefined, "这份记录的生成来源未记录，请先核对内容，再决定是否继续使用。"],
  ])("words the lead line by the origin %s", (mode, text) => {
    show(completed_task({ module_id: "P08", generation_origin: mode ? { mode } : null }));
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("shows only the heading, the text and the alternatives without a target tool", () => {
    show(completed_task({ module_id: "P20", result_data: { type: "tags", output: { score: "资料不足，无法评分" } } }));
    expect(screen.getByRole("heading", { name: "下一步" })).toBeInTheDocument();
    expect(
      screen.getByText("先补充作品后台的观众地区和人群数据，再回来重新检查；已有成果会保留。"),
    ).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /^下一步/ })).toBeNull();
    expect(screen.getByText("其他工具（可选）")).toBeInTheDocument();
  });

  it("gives a handbook its own line and no next tool", () => {
    show(completed_task({ kind: "handbook", module_id: "P08" }));
    expect(screen.getByText("保存本次结营手册，按已确定的计划继续执行。")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /^下一步/ })).toBeNull();
  });

  it("asks for a pasted topic when a topic result has no list", () => {
    show(completed_task({ module_id: "P07" }));
    const box = screen.getByRole("textbox", { name: "选定一条选题" });
    expect(box).toHaveAttribute("placeholder", "从上方成果选一条，粘贴到这里。只带入这一条内容。");
    expect(screen.getByRole("button", { name: "下一步：60秒口播脚本" })).toBeDisabled();
  });
});
