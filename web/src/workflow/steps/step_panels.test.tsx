import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { read_workflow } from "../api/records";
import { CandidateChoice } from "./CandidateChoice";
import { ReviewConfirmationPanel } from "./ReviewConfirmationPanel";
import { StepOutputView } from "./StepOutputView";

const items = [
  { id: "a", title: "甲", detail: "", body: "正文 ![图](x.png) [链接](https://x.invalid)" },
  { id: "b", title: "", detail: "细节", body: "" },
];

describe("CandidateChoice", () => {
  it("tags the earlier choice without selecting it and confirms only an explicit choice", () => {
    const confirm = vi.fn();
    const { rerender } = render(
      <CandidateChoice title="选择" items={items} buttonLabel="确认" onConfirm={confirm} selectedId="a" />,
    );
    expect(screen.getByText("上次已确认")).toBeInTheDocument();
    expect(screen.getByText("候选 2")).toBeInTheDocument();
    expect(screen.queryByRole("img")).toBeNull();
    expect(screen.queryByRole("link")).toBeNull();
    const button = screen.getByRole("button", { name: "确认" });
    expect(button).toBeDisabled();
    fireEvent.click(screen.getAllByRole("radio")[1]);
    fireEvent.click(button);
    expect(confirm).toHaveBeenCalledWith("b");
    rerender(<CandidateChoice title="选择" items={[items[0]]} buttonLabel="确认" onConfirm={confirm} />);
    expect(screen.getByRole("button", { name: "确认" })).toBeDisabled();
  });

  // Candidates taller than the screen: only those near the view are drawn.
  const tall = (count: number) =>
    Array.from({ length: count }, (_, index) => ({
      id: `t-${index}`,
      title: `选题${index}`,
      detail: "",
      body: "选题的内容要点说明，".repeat(200),
    }));

  it.each([
    [12, 14],
    [600, 40],
  ])("among %i tall candidates the arrow keys move the choice one a press", (count, presses) => {
    const confirm = vi.fn();
    render(<CandidateChoice title="选择" items={tall(count)} buttonLabel="确认" onConfirm={confirm} />);
    expect(screen.getAllByRole("radio").length).toBeLessThan(count);
    const first = screen.getAllByRole("radio")[0];
    // The list keeps the focused candidate drawn: focusing is an update of it.
    act(() => first.focus());
    fireEvent.click(first);
    const press = (key: string) => {
      fireEvent.keyDown(document.activeElement ?? document.body, { key });
      const chosen = screen.getAllByRole<HTMLInputElement>("radio").find((radio) => radio.checked);
      expect(chosen).toHaveFocus();
      return chosen?.value;
    };
    expect(press("ArrowUp")).toBe(`t-${count - 1}`);
    expect(press("ArrowDown")).toBe("t-0");
    for (let moved = 1; moved <= presses; moved += 1) expect(press("ArrowDown")).toBe(`t-${moved % count}`);
    expect(press("ArrowLeft")).toBe(`t-${(presses - 1) % count}`);
    expect(press("ArrowRight")).toBe(`t-${presses % count}`);
    fireEvent.click(screen.getByRole("button", { name: "确认" }));
    expect(confirm).toHaveBeenCalledWith(`t-${presses % count}`);
  });
});

describe("ReviewConfirmationPanel", () => {
  const workflow = (fields: Record<string, unknown> = {}) =>
    read_workflow({
      id: "wf",
      mode: "workflow",
      allowedActions: ["confirm_review"],
      reviewConfirmation: { taskId: "t", reviewToken: "r1", notes: ["甲", "乙"] },
      ...fields,
    });

  it("clears the final box when a note is cleared and sends sorted positions", async () => {
    const confirm = vi.fn().mockResolvedValue(undefined);
    render(<ReviewConfirmationPanel workflow={workflow()} pending={false} onConfirm={confirm} />);
    const save = screen.getByRole("button", { name: "保存核对确认" });
    fireEvent.click(screen.getByLabelText("2. 乙"));
    fireEvent.click(screen.getByLabelText("1. 甲"));
    const final = screen.getByLabelText("本人已逐项核对，确认本稿可用于后续制作");
    fireEvent.click(final);
    expect(save).toBeEnabled();
    fireEvent.click(screen.getByLabelText("1. 甲"));
    expect(final).not.toBeChecked();
    expect(save).toBeDisabled();
    fireEvent.click(screen.getByLabelText("1. 甲"));
    fireEvent.click(final);
    fireEvent.click(save);
    // Saved once the save is offered again.
    await screen.findByRole("button", { name: "保存核对确认" });
    expect(confirm.mock.calls[0][0]).toMatchObject({
      action: "confirm_review",
      reviewToken: "r1",
      confirmedNoteIndexes: [0, 1],
    });
  });

  it("shows nothing outside a full workflow", () => {
    const { container } = render(
      <ReviewConfirmationPanel workflow={workflow({ mode: "weekly" })} pending={false} onConfirm={vi.fn()} />,
    );
    expect(container).toBeEmptyDOMElement();
  });
});

describe("StepOutputView", () => {
  const output_of = (status: string) =>
    read_workflow({
      id: "wf",
      steps: [
        {
          output: {
            title: "题",
            status,
            evidenceNotes: [{ note: "只有说明" }],
            nextActions: [{ label: "下一步" }],
          },
        },
      ],
    }).steps[0].output!;

  it("heads the result with its title and a note without its quote, and offers no button", () => {
    render(<StepOutputView output={output_of("draft")} />);
    expect(screen.getByRole("heading", { name: "题", level: 2 })).toBeInTheDocument();
    expect(screen.getByText("只有说明")).toBeInTheDocument();
    expect(document.querySelector("blockquote")).toBeNull();
    expect(screen.queryByRole("button", { name: "下一步" })).toBeNull();
  });

  // The state is drawn as a tag; a state without words draws none rather than an empty tag.
  it.each([
    ["draft", "内容草稿"],
    ["needs_review", "待人工核对"],
    ["other", null],
    ["constructor", null],
  ])("marks the state %s", (status, words) => {
    const { container } = render(<StepOutputView output={output_of(status)} />);
    expect(container.querySelector(".result-head .tag")?.textContent ?? null).toBe(words);
  });
});
