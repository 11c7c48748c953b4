import { fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { read_form } from "./read_form";
import { SingleSelect } from "./SingleSelect";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

function Form({
  onSubmit,
  ...props
}: { onSubmit?: (values: Record<string, string>) => void } & Record<string, unknown>) {
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit?.(read_form(event));
      }}
    >
      <SingleSelect name="city" {...props}>
        {props.children as never}
      </SingleSelect>
      <button type="submit">提交</button>
    </form>
  );
}

const cities = [
  <option key="" value="">
    不限
  </option>,
  <option key="sh" value="sh">
    上海
  </option>,
  <option key="bj">北京</option>,
];

describe("SingleSelect", () => {
  it("with one option shows no trigger and submits that option's value", async () => {
    const submitted = vi.fn();
    render(
      <Form onSubmit={submitted}>
        {[
          <option key="x" value="only">
            唯一
          </option>,
        ]}
      </Form>,
    );
    expect(screen.getByText("唯一")).toHaveClass("fixed-value");
    expect(screen.queryByRole("button", { name: /唯一/ })).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "提交" }));
    expect(submitted).toHaveBeenCalledWith({ city: "only" });
  });

  it("opens with the keyboard, moves with wrapping, and reports the choice like a select", async () => {
    const user = userEvent.setup();
    const changed = vi.fn();
    const submitted = vi.fn();
    render(
      <Form aria-label="城市" defaultValue="sh" onChange={changed} onSubmit={submitted}>
        {cities}
      </Form>,
    );
    // Named with the label and the shown value, so its name holds what it shows.
    const trigger = screen.getByRole("button", { name: "城市 上海" });
    expect(trigger).toHaveTextContent("上海");
    trigger.focus();
    await user.keyboard("{ArrowDown}");
    const list = await screen.findByRole("group", { name: "城市选项" });
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "不限" })).toHaveFocus(), {
      timeout: HANG_LIMIT_MS,
    });
    expect(screen.getByRole("button", { name: "上海 ✓" })).toHaveAttribute("aria-pressed", "true");
    await user.keyboard("{ArrowUp}");
    expect(screen.getByRole("button", { name: "北京" })).toHaveFocus();
    await user.keyboard("{Home}");
    expect(screen.getByRole("button", { name: "不限" })).toHaveFocus();
    await user.keyboard("{End}{Enter}");
    expect(changed).toHaveBeenCalledWith({ target: { value: "北京" }, currentTarget: { value: "北京" } });
    expect(list).not.toBeInTheDocument();
    expect(trigger).toHaveFocus();
    expect(trigger).toHaveAccessibleName("城市 北京");
    await user.click(screen.getByRole("button", { name: "提交" }));
    expect(submitted).toHaveBeenCalledWith({ city: "北京" });
  });

  it("closes on Escape, on a press outside and on the host's back request", async () => {
    const user = userEvent.setup();
    render(<Form aria-label="城市">{cities}</Form>);
    const trigger = screen.getByRole("button", { name: "城市 不限" });
    await user.click(trigger);
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("group", { name: "城市选项" })).toBeNull();
    expect(trigger).toHaveFocus();
    await user.click(trigger);
    await user.click(document.body);
    expect(screen.queryByRole("group", { name: "城市选项" })).toBeNull();
    await user.click(trigger);
    const back = new Event("selvane-back", { cancelable: true });
    fireEvent(window, back);
    expect(back.defaultPrevented).toBe(true);
    expect(screen.queryByRole("group", { name: "城市选项" })).toBeNull();
  });

  it("a required control left empty shows its message, opens its list and leaves out the empty option", async () => {
    const user = userEvent.setup();
    const submitted = vi.fn();
    render(
      <Form aria-label="所在城市 *" required defaultValue="" onSubmit={submitted}>
        {cities}
      </Form>,
    );
    await user.click(screen.getByRole("button", { name: "提交" }));
    expect(submitted).not.toHaveBeenCalled();
    expect(screen.getByRole("alert")).toHaveTextContent("请选择所在城市。");
    const trigger = screen.getByRole("button", { name: "所在城市 * 不限" });
    expect(trigger).toHaveAttribute("aria-invalid", "true");
    expect(trigger).toHaveFocus();
    expect(screen.getByRole("group", { name: "所在城市 *选项" })).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "不限" })).toBeNull();
    await user.click(screen.getByRole("button", { name: "上海" }));
    expect(screen.queryByRole("alert")).toBeNull();
    await user.click(screen.getByRole("button", { name: "提交" }));
    expect(submitted).toHaveBeenCalledWith({ city: "sh" });
  });

  it("without a label asks for one choice", async () => {
    render(
      <Form required defaultValue="">
        {cities}
      </Form>,
    );
    await userEvent.click(screen.getByRole("button", { name: "提交" }));
    expect(screen.getByRole("alert")).toHaveTextContent("请选择一项。");
  });

  it("falls back to the first option when its value is not offered, but a controlled value wins", () => {
    const { rerender } = render(
      <Form aria-label="城市" defaultValue="gz">
        {cities}
      </Form>,
    );
    expect(screen.getByRole("button", { name: "城市 不限" })).toHaveTextContent("不限");
    rerender(
      <Form aria-label="城市" value="gz">
        {cities}
      </Form>,
    );
    expect(screen.getByRole("button", { name: "城市 请选择" })).toHaveTextContent("请选择");
  });
});
