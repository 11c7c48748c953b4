import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { CapabilityInputForm } from "./CapabilityInputForm";
import type { CapabilityInput } from "./value_rules";

const submit_button = () => screen.getByRole("button", { name: "确认本次内容并提交" });

describe("CapabilityInputForm", () => {
  it("shows that an unknown capability is not available instead of a form", () => {
    render(<CapabilityInputForm toolId="Z99" onSubmit={vi.fn()} />);
    expect(screen.getByRole("status")).toHaveTextContent("此能力暂不可用");
    expect(screen.queryByRole("button")).toBeNull();
  });

  it("names the required field that holds only blanks and sends nothing", async () => {
    const user = userEvent.setup();
    const on_submit = vi.fn();
    render(<CapabilityInputForm toolId="T02" onSubmit={on_submit} />);
    await user.type(screen.getByLabelText("行业或核心关键词 *"), "   ");
    await user.click(submit_button());
    expect(screen.getByRole("alert")).toHaveTextContent("请填写行业或核心关键词。");
    expect(on_submit).not.toHaveBeenCalled();
  });

  it("starts from the defaults under the host's values and reports every change", async () => {
    const user = userEvent.setup();
    const on_draft = vi.fn();
    const on_submit = vi.fn<(input: CapabilityInput) => Promise<void>>().mockResolvedValue();
    render(
      <CapabilityInputForm
        toolId="M04-01"
        initialValues={{ usedTopics: "旧选题" }}
        onSubmit={on_submit}
        onDraftChange={on_draft}
      />,
    );
    expect(screen.getByLabelText("选题数量 *")).toHaveValue(20);
    await user.type(screen.getByLabelText("已经使用的选题（选填）"), "；新");
    expect(on_draft).toHaveBeenLastCalledWith({ count: 20, usedTopics: "旧选题；新" });
    await user.click(submit_button());
    expect(on_submit).toHaveBeenCalledWith({ input: { usedTopics: "旧选题；新" }, parameters: { count: 20 } });
  });

  it("sends once while the host is still sending, and shows the host's failure with the values kept", async () => {
    const user = userEvent.setup();
    let finish: (error?: Error) => void = () => undefined;
    const on_submit = vi.fn(
      () => new Promise<void>((resolve, reject) => (finish = (error) => (error ? reject(error) : resolve()))),
    );
    render(<CapabilityInputForm toolId="T02" onSubmit={on_submit} />);
    await user.type(screen.getByLabelText("行业或核心关键词 *"), "花店");
    await user.click(submit_button());
    await user.click(submit_button());
    expect(on_submit).toHaveBeenCalledTimes(1);
    finish(new Error(""));
    expect(await screen.findByRole("alert")).toHaveTextContent("提交未完成，请保留填写并重试。");
    expect(screen.getByLabelText("行业或核心关键词 *")).toHaveValue("花店");
  });

  it("disables every control while pending and the button while a reason is given", () => {
    const { rerender } = render(<CapabilityInputForm toolId="T02" pending onSubmit={vi.fn()} />);
    expect(screen.getByLabelText("行业或核心关键词 *")).toBeDisabled();
    expect(screen.getByRole("button", { name: "正在提交…" })).toBeDisabled();
    rerender(<CapabilityInputForm toolId="T02" disabledReason="上一次提交的结果尚未确认。" onSubmit={vi.fn()} />);
    expect(screen.getByRole("status")).toHaveTextContent("上一次提交的结果尚未确认。");
    expect(submit_button()).toBeDisabled();
    expect(screen.getByLabelText("行业或核心关键词 *")).toBeEnabled();
  });
});
