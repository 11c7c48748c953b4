import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { BusinessProfileFields, type ProfileKey } from "../catalogue/business_profile";
import { ProfileFieldControl } from "./ProfileFieldControl";

function Host({ field, initial, industry = "餐饮美食" }: { field: ProfileKey; initial: string; industry?: string }) {
  const [value, set_value] = useState(initial);
  const row = BusinessProfileFields.find((entry) => entry.key === field)!;
  return (
    <>
      <ProfileFieldControl field={row} value={value} industry={industry} onChange={set_value} />
      <output aria-label="当前值">{value}</output>
    </>
  );
}

const current = () => screen.getByLabelText("当前值").textContent;
const button = (name: string) => screen.getByRole("button", { name });
const no_button = (name: string) => expect(screen.queryByRole("button", { name })).toBeNull();
// A drop-down's trigger: named label + "选择", then the value it shows.
const trigger_of = (label: string) => screen.getByRole("button", { name: new RegExp(`^${label}选择 `) });

describe("ProfileFieldControl", () => {
  it("marks every key as required", () => {
    render(<Host field="persona" initial="" />);
    expect(screen.getByRole("group", { name: "老板人设或门店优势 *" })).toBeInTheDocument();
  });

  it("switches the address among withheld, typed and not applicable, with undo", async () => {
    const user = userEvent.setup();
    render(<Host field="address" initial="武侯区某路 1 号" />);
    const trigger = trigger_of("地址公开方式");
    expect(trigger).toHaveTextContent("已填写详细地址");
    await user.click(trigger);
    await user.click(button("不公开详细地址"));
    expect(current()).toBe("暂不公开详细地址");
    await user.click(trigger);
    await user.click(button("主动填写详细地址"));
    expect(current()).toBe("武侯区某路 1 号");
    expect(screen.getByRole("textbox", { name: "真实门店地址或不公开详细地址" })).toHaveValue("武侯区某路 1 号");
    await user.click(button("撤销真实门店地址或不公开详细地址选择或清空"));
    expect(current()).toBe("暂不公开详细地址");
    expect(screen.queryByRole("textbox")).toBeNull();
  });

  it("keeps a none choice alone and undoes back to the items", async () => {
    const user = userEvent.setup();
    render(<Host field="secondaryServices" initial="火锅；双人套餐" />);
    expect(screen.getByText("“无／不涉及”与具体项目互斥，切换可撤销。")).toBeInTheDocument();
    await user.click(trigger_of("辅营项目"));
    await user.click(button("无"));
    expect(current()).toBe("无");
    await user.keyboard("{Escape}");
    await user.click(button("撤销辅营项目选择或清空"));
    expect(current()).toBe("火锅；双人套餐");
  });

  it("follows the industry in the suggestions it offers", async () => {
    const user = userEvent.setup();
    const { rerender } = render(<Host field="category" initial="" industry="家政服务" />);
    await user.click(trigger_of("细分品类"));
    expect(button("家政服务")).toBeInTheDocument();
    rerender(<Host field="category" initial="" industry="服装鞋包" />);
    no_button("家政服务");
    expect(button("其他／自定义")).toBeInTheDocument();
  });

  it("offers the custom text back for a city typed and cleared, but never for a multi-choice key", async () => {
    const user = userEvent.setup();
    render(<Host field="city" initial="成都" />);
    const input = screen.getByRole("textbox", { name: "城市／区县" });
    await user.clear(input);
    await user.type(input, "重庆");
    await user.click(button("清空城市／区县"));
    expect(current()).toBe("");
    await user.click(button("恢复城市／区县自定义内容"));
    expect(current()).toBe("重庆");
    await user.click(button("恢复城市／区县原值"));
    expect(current()).toBe("成都");
  });

  it("never offers the custom-text restore for a multi-choice key", async () => {
    const user = userEvent.setup();
    render(<Host field="serviceArea" initial="同城服务" />);
    await user.click(trigger_of("服务范围"));
    await user.click(button("其他／自定义"));
    const custom = screen.getByRole("textbox", { name: "服务范围补充内容" });
    await user.type(custom, "；上门");
    expect(current()).toBe("同城服务；上门");
    await user.click(button("清空服务范围"));
    no_button("恢复服务范围自定义内容");
  });
});
