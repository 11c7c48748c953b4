import { render, screen, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { directory_entries, output_shape_text } from "./capability_directory";
import { CapabilityPicker } from "./CapabilityPicker";
import { TaskModeSelect } from "./TaskModeSelect";
import { ModeLabels } from "../api/labels";

describe("directory search", () => {
  it.each([
    ["general", "口播", ["M04-02", "M04-03"]],
    ["trial", "口播", ["T02"]],
    ["general", "定位", ["E01", "M02", "M04-01"]],
    ["general", "data", []],
    ["trial", "M04", []],
    ["general", "服务", []],
  ])("%s / %s", (group, query, ids) =>
    expect(directory_entries(group, query).map((entry) => entry.toolId)).toEqual(ids),
  );

  it("shows the whole group for blanks and every V capability for 服务 in service", () => {
    expect(directory_entries("general", "   ")).toHaveLength(12);
    expect(directory_entries("service", "服务")).toHaveLength(8);
  });

  it("cuts the data field name off the output shape", () => {
    expect(output_shape_text("data.topics：分类选题：每条")).toBe("分类选题：每条");
    expect(output_shape_text("没有前缀：原样")).toBe("没有前缀：原样");
  });
});

describe("CapabilityPicker", () => {
  it("marks a capability missing from the catalogue as unavailable and lists what it needs", () => {
    const tools = [{ id: "M04-03", allowed: true, enabled: true, allowedModes: ["single"] }];
    render(
      <CapabilityPicker
        groupId="general"
        tools={tools}
        query="分镜"
        onQuery={vi.fn()}
        disabled={false}
        onSelect={vi.fn()}
      />,
    );
    const item = screen.getByText("拍摄分镜脚本").closest("details")!;
    expect(within(item).getByText("可开始")).toBeInTheDocument();
    expect(within(item).getByText(/需要先确认当前账号定位/)).toBeInTheDocument();
    expect(within(item).getByText(/^已有经营资料可沿用：/).textContent).toMatch(
      /^已有经营资料可沿用：已确认的上下文、/,
    );
    render(
      <CapabilityPicker
        groupId="service"
        tools={[]}
        query="矩阵"
        onQuery={vi.fn()}
        disabled={false}
        onSelect={vi.fn()}
      />,
    );
    const v03 = screen.getByText("五账号矩阵搭建与运维服务").closest("details")!;
    expect(within(v03).getByText("当前不可用")).toBeInTheDocument();
    expect(within(v03).getByRole("button", { name: /开始这项任务/, hidden: true })).toBeDisabled();
  });
});

describe("TaskModeSelect", () => {
  it("offers a rewrite only with a source result", () => {
    const access = { id: "M04-01", allowed: true, enabled: true, allowedModes: ["rewrite"], reason: "仅可改写" };
    const { rerender } = render(
      <TaskModeSelect access={access} mode="rewrite" disabled={false} onChange={vi.fn()} labels={ModeLabels} />,
    );
    expect(screen.getByText("仅可改写")).toBeInTheDocument();
    rerender(
      <TaskModeSelect
        access={access}
        hasSource
        mode="rewrite"
        disabled={false}
        onChange={vi.fn()}
        labels={ModeLabels}
      />,
    );
    expect(screen.getByRole("combobox", { name: "本次任务方式" })).toHaveDisplayValue(
      "改写已有结果（不扣完整流程次数）",
    );
  });
});
