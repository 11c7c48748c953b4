import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { capability_fields } from "./metadata";
import { StepFieldControl } from "./StepFieldControl";
import type { OfferedAccount } from "./values";

function Host(props: {
  tool: string;
  field: string;
  initial?: unknown;
  costBilling?: boolean;
  accounts?: OfferedAccount[];
}) {
  const spec = capability_fields(props.tool).find((entry) => entry.key === props.field)!;
  const [value, set_value] = useState<unknown>(props.initial);
  return (
    <>
      <StepFieldControl
        field={spec}
        value={value}
        onChange={set_value}
        costBilling={props.costBilling}
        matrixAccounts={props.accounts}
      />
      <output aria-label="当前值">{JSON.stringify(value)}</output>
    </>
  );
}

const current = () => JSON.parse(screen.getByLabelText("当前值").textContent || "null");

describe("StepFieldControl", () => {
  it("renders nothing for a field the service supplies", () => {
    const { container } = render(<Host tool="M04-06" field="selectedCopyVersionIds" />);
    expect(container.querySelector(".r1-field")).toBeNull();
  });

  it.each([
    ["T03", "industry", "行业 *", "r1-field"],
    ["E02", "industry", "行业（选填）", "r1-field"],
    ["T01", "workCount", "作品数量（选填）", "r1-field r1-help-essential"],
    ["M04-02", "selectedTopic", "本次选定的选题 *", "r1-field r1-wide"],
  ])("%s %s is captioned %s", (tool, field, caption, classes) => {
    render(<Host tool={tool} field={field} />);
    const control = screen.getByLabelText(caption);
    expect(control).toHaveAttribute("id", `r1-field-${field}`);
    expect(control.closest("[role=group]")).toHaveAttribute("class", classes);
    expect((control as HTMLInputElement).required).toBe(caption.endsWith("*"));
  });

  it("keeps the six base deliveries fixed and lets only the cover be changed", async () => {
    const user = userEvent.setup();
    render(
      <Host
        tool="M04-06"
        field="deliveryChecklist"
        initial={["topic", "copy", "title", "tags", "storyboard", "schedule"]}
      />,
    );
    expect(screen.getByRole("checkbox", { name: "选题" })).toBeDisabled();
    expect(screen.getByRole("checkbox", { name: "发布建议" })).toBeChecked();
    await user.click(screen.getByRole("checkbox", { name: "封面文字方案" }));
    expect(current()).toContain("cover");
    await user.click(screen.getByRole("checkbox", { name: "封面文字方案" }));
    expect(current()).toHaveLength(6);
  });

  it("compares durations held as numbers with their option texts", async () => {
    const user = userEvent.setup();
    render(<Host tool="M04-02" field="durations" initial={[15, 30, 60]} />);
    await user.click(screen.getByRole("checkbox", { name: "30 秒" }));
    expect(current()).toEqual([15, 60]);
  });

  it("lists no empty-valued option and reports the empty text for 请选择", async () => {
    const user = userEvent.setup();
    render(<Host tool="M04-01" field="bias" initial="reach" />);
    await user.click(screen.getByRole("button", { name: /^内容偏向 / }));
    expect(screen.queryByRole("button", { name: "沿用当前定位" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "请选择" }));
    expect(current()).toBe("");
  });

  it("pads a short ratio to three parts on the first change", async () => {
    const user = userEvent.setup();
    render(<Host tool="M04-01" field="ratio" initial={["40"]} />);
    expect(screen.getByRole("spinbutton", { name: "信任比例" })).toHaveValue(null);
    await user.type(screen.getByRole("spinbutton", { name: "转化比例" }), "20");
    expect(current()).toEqual(["40", "", "20"]);
  });

  it("adds and removes date rows", async () => {
    const user = userEvent.setup();
    render(<Host tool="M04-06" field="dates" initial={["2025-06-02"]} />);
    await user.click(screen.getByRole("button", { name: "添加发布日期" }));
    expect(screen.getByLabelText("发布日期 2")).toHaveValue("");
    await user.click(screen.getByRole("button", { name: "移除日期 1" }));
    expect(current()).toEqual([""]);
  });

  it("shows the metrics all empty when nothing was typed", () => {
    render(<Host tool="M01" field="metrics" initial={{ period: "6月" }} />);
    expect(screen.getByRole("spinbutton", { name: "完播率实际值" })).toHaveAttribute("max", "100");
    expect(screen.getByRole("spinbutton", { name: "播放实际值" })).not.toHaveAttribute("max");
    expect(screen.getAllByRole("spinbutton").every((input) => (input as HTMLInputElement).value === "")).toBe(true);
  });

  it("caps the matrix at five described accounts under cost billing", async () => {
    const user = userEvent.setup();
    render(<Host tool="V03" field="matrixAccounts" costBilling />);
    expect(screen.getByRole("group", { name: "当前平台的账号资料" })).toHaveTextContent("当前平台的账号资料 *");
    const add = screen.getByRole("button", { name: "添加账号资料" });
    for (let n = 0; n < 5; n += 1) await user.click(add);
    expect(add).toBeDisabled();
    expect(screen.getByText("5/5 个账号")).toBeInTheDocument();
    await user.type(screen.getByRole("textbox", { name: "账号 2：账号名称" }), "副号");
    await user.click(screen.getByRole("button", { name: "删除账号 1" }));
    expect(current()[0]).toEqual({ name: "副号", role: "", audience: "" });
    expect(add).toBeEnabled();
  });

  it("disables the unticked accounts once five are chosen", async () => {
    const user = userEvent.setup();
    const accounts = ["a", "b", "c", "d", "e", "f"].map((id) => ({
      accountId: id,
      name: `号${id}`,
      platform: "douyin",
      platformLabel: "抖音",
      accountType: "个人号",
    }));
    render(<Host tool="V03" field="matrixAccounts" accounts={accounts} />);
    for (const id of ["a", "b", "c", "d", "e"])
      await user.click(screen.getByRole("checkbox", { name: `号${id} · 抖音` }));
    expect(screen.getByRole("checkbox", { name: "号f · 抖音" })).toBeDisabled();
    await user.type(screen.getByRole("textbox", { name: "号a：内容角色" }), "主号");
    expect(current()[0]).toEqual({
      accountId: "a",
      platform: "douyin",
      accountType: "个人号",
      role: "主号",
      audience: "",
    });
  });

  it("shows the help inline and again folded", () => {
    render(<Host tool="T01" field="workCount" />);
    expect(screen.getAllByText("留空表示未知；只有真实为零时才填 0。")).toHaveLength(2);
    expect(screen.getByText("填写说明").closest("details")).toHaveClass("r1-field-help-collapsed");
  });
});

describe("SourceMaterialInput import", () => {
  const file = (bytes: number, name = "通知.txt") => new File(["a".repeat(bytes)], name, { type: "text/plain" });

  it("reads a file of 30000 characters and keeps the typed provenance", async () => {
    const user = userEvent.setup();
    render(<Host tool="M01" field="noticeSourceIds" initial={{ period: "6月", description: "旧说明" }} />);
    await user.upload(screen.getByLabelText("导入真实处罚通知"), file(30_000));
    await waitFor(() => expect(current().content).toHaveLength(30_000));
    expect(current()).toMatchObject({ period: "6月", description: "通知.txt" });
  });

  it.each([
    [120_001, "请导入不超过 120 KB 的文字文件。"],
    // Read, since it is not larger than 120000 bytes, then refused for its length.
    [120_000, "每份材料最多 30000 字，请保留当前任务必要部分。"],
    [30_001, "每份材料最多 30000 字，请保留当前任务必要部分。"],
  ])("refuses %i bytes", async (bytes, message) => {
    const user = userEvent.setup();
    render(<Host tool="M01" field="noticeSourceIds" />);
    await user.upload(screen.getByLabelText("导入真实处罚通知"), file(bytes));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(current()).toBeNull();
  });
});
