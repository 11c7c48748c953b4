import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { BACK_EVENT } from "../../ui/back_event";
import { ChoiceControl } from "./ChoiceControl";

const OPTIONS = ["附近居民", "上班族", "学生"];

function Host({
  initial = "",
  multiple = false,
  onCustom,
}: {
  initial?: string;
  multiple?: boolean;
  onCustom?: () => void;
}) {
  const [value, set_value] = useState(initial);
  return (
    <>
      <button type="button">外部按钮</button>
      <ChoiceControl
        label="目标客群"
        value={value}
        options={OPTIONS}
        multiple={multiple}
        onChange={set_value}
        onCustom={onCustom}
      />
      <output aria-label="当前值">{value}</output>
    </>
  );
}

// Named label + "选择", then the shown value.
const trigger = () => screen.getByRole("button", { name: /^目标客群选择 / });
const list = () => screen.queryByRole("group", { name: "目标客群下拉选项" });
const current = () => screen.getByLabelText("当前值").textContent;

describe("ChoiceControl", () => {
  it("chooses one option by keyboard and gives the focus back to the trigger", async () => {
    const user = userEvent.setup();
    render(<Host />);
    expect(trigger()).toHaveAccessibleName("目标客群选择 请选择");
    trigger().focus();
    await user.keyboard("{ArrowDown}");
    await waitFor(() => expect(screen.getByRole("button", { name: "附近居民" })).toHaveFocus());
    await user.keyboard("{ArrowDown}{Enter}");
    expect(current()).toBe("上班族");
    expect(list()).toBeNull();
    expect(trigger()).toHaveFocus();
    expect(trigger()).toHaveAccessibleName("目标客群选择 上班族");
    expect(trigger()).toHaveAttribute("aria-expanded", "false");
  });

  it("opens on arrow-up at the last button and wraps around with the arrows, Home and End", async () => {
    const user = userEvent.setup();
    render(<Host />);
    trigger().focus();
    await user.keyboard("{ArrowUp}");
    const close = screen.getByRole("button", { name: "关闭目标客群选项" });
    await waitFor(() => expect(close).toHaveFocus());
    await user.keyboard("{ArrowDown}");
    expect(screen.getByRole("button", { name: "附近居民" })).toHaveFocus();
    await user.keyboard("{ArrowUp}");
    expect(close).toHaveFocus();
    await user.keyboard("{Home}");
    expect(screen.getByRole("button", { name: "附近居民" })).toHaveFocus();
    await user.keyboard("{End}");
    expect(close).toHaveFocus();
  });

  it("adds and removes in multiple mode while the list stays open", async () => {
    const user = userEvent.setup();
    render(<Host multiple />);
    expect(trigger()).toHaveTextContent("请选择，可多选");
    await user.click(trigger());
    await user.click(screen.getByRole("button", { name: "上班族" }));
    await user.click(screen.getByRole("button", { name: "学生" }));
    expect(current()).toBe("上班族；学生");
    expect(screen.getByRole("button", { name: "学生" })).toHaveAttribute("aria-pressed", "true");
    await user.click(screen.getByRole("button", { name: "上班族" }));
    expect(current()).toBe("学生");
    expect(list()).not.toBeNull();
  });

  it("matches an item held with blanks and removes it by its option or its tag", async () => {
    const user = userEvent.setup();
    render(<Host multiple initial=" 上班族 ；学生；学生" />);
    await user.click(trigger());
    expect(screen.getByRole("button", { name: "上班族" })).toHaveAttribute("aria-pressed", "true");
    const tags = screen.getByRole("group", { name: "目标客群已选内容" });
    expect(tags.querySelectorAll(".input-tag")).toHaveLength(3);
    await user.click(screen.getAllByRole("button", { name: "移除学生" })[1]);
    expect(current()).toBe(" 上班族 ；学生");
    await user.click(screen.getByRole("button", { name: "上班族" }));
    expect(current()).toBe("学生");
  });

  it("closes on Escape with the key consumed, and calls for a custom entry", async () => {
    const user = userEvent.setup();
    const on_custom = vi.fn();
    const outer_key = vi.fn();
    render(
      <div onKeyDown={outer_key}>
        <Host onCustom={on_custom} />
      </div>,
    );
    await user.click(trigger());
    await user.keyboard("{Escape}");
    expect(list()).toBeNull();
    expect(outer_key).not.toHaveBeenCalled();
    expect(trigger()).toHaveFocus();
    await user.click(trigger());
    await user.click(screen.getByRole("button", { name: "其他／自定义" }));
    expect(on_custom).toHaveBeenCalledTimes(1);
    expect(list()).toBeNull();
  });

  it("hides on an outside press without moving the focus", async () => {
    const user = userEvent.setup();
    render(<Host />);
    await user.click(trigger());
    await user.pointer({ keys: "[MouseLeft>]", target: screen.getByLabelText("当前值") });
    expect(list()).toBeNull();
    expect(trigger()).not.toHaveFocus();
  });

  it("claims the back action while open unless another listener claimed it first", async () => {
    const user = userEvent.setup();
    render(<Host />);
    await user.click(trigger());
    const claimed = new Event(BACK_EVENT, { cancelable: true });
    claimed.preventDefault();
    window.dispatchEvent(claimed);
    expect(list()).not.toBeNull();
    const back = new Event(BACK_EVENT, { cancelable: true });
    act(() => window.dispatchEvent(back));
    await waitFor(() => expect(list()).toBeNull());
    expect(back.defaultPrevented).toBe(true);
  });

  it("shows a long value whole in its tooltip", () => {
    render(<ChoiceControl label="细分品类" value="很长很长的品类名称" options={[]} onChange={() => undefined} />);
    expect(screen.getByRole("button", { name: "细分品类选择 很长很长的品类名称" })).toHaveAttribute(
      "title",
      "很长很长的品类名称",
    );
  });
});
