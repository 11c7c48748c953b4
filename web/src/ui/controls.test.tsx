import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useEffect, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { EmptyNote } from "./EmptyNote";
import { FormButton } from "./FormButton";
import { ArrowRightIcon, IconContext, WalletIcon } from "./icons";
import { LabeledField } from "./LabeledField";
import { type Notice, type NoticeHolder, NoticeToast, notice_holder } from "./notices";
import { SingleSelect } from "./SingleSelect";

afterEach(() => {
  vi.useRealTimers();
});

describe("LabeledField and FormButton", () => {
  it("names its controls after the label unless they are named, and groups them", () => {
    render(
      <LabeledField label="门店名称" className="cv-wide-field">
        <input />
        <input aria-label="自有名" />
        <SingleSelect>
          <option value="a">甲</option>
          <option value="b">乙</option>
        </SingleSelect>
      </LabeledField>,
    );
    expect(screen.getByRole("group", { name: "门店名称" })).toHaveClass("field", "cv-wide-field");
    expect(screen.getByRole("textbox", { name: "门店名称" })).toBeInTheDocument();
    expect(screen.getByRole("textbox", { name: "自有名" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "门店名称 甲" })).toHaveTextContent("甲");
  });

  it("submits its form without a click action and is a plain button with one", async () => {
    const submitted = vi.fn((event: Event) => event.preventDefault());
    const clicked = vi.fn();
    render(
      <form onSubmit={(event) => submitted(event.nativeEvent)}>
        <FormButton>保存</FormButton>
        <FormButton secondary onClick={clicked}>
          取消
        </FormButton>
      </form>,
    );
    await userEvent.click(screen.getByRole("button", { name: "取消" }));
    expect(clicked).toHaveBeenCalled();
    expect(submitted).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "取消" })).toHaveClass("button", "secondary");
    await userEvent.click(screen.getByRole("button", { name: "保存" }));
    expect(submitted).toHaveBeenCalled();
  });

  it("EmptyNote shows its text in the empty block", () => {
    render(<EmptyNote>还没有成果</EmptyNote>);
    expect(screen.getByText("还没有成果").closest(".empty")).not.toBeNull();
  });
});

describe("icons", () => {
  it("draw 1.5 em stroke pictograms in the current colour, with the caller's props and reference", () => {
    const ref = { current: null as SVGSVGElement | null };
    render(
      <IconContext.Provider value={{ strokeWidth: 2, className: "from-context" }}>
        <ArrowRightIcon width={22} className="mine" ref={ref} />
      </IconContext.Provider>,
    );
    const svg = document.querySelector("svg")!;
    expect(ref.current).toBe(svg);
    expect(svg).toHaveAttribute("viewBox", "0 0 24 24");
    expect(svg).toHaveAttribute("width", "22");
    expect(svg).toHaveAttribute("height", "1.5em");
    expect(svg).toHaveAttribute("stroke", "currentColor");
    expect(svg).toHaveAttribute("fill", "none");
    expect(svg).toHaveAttribute("stroke-width", "2");
    expect(svg).toHaveAttribute("class", "mine");
  });

  it("the wallet's coin dot is filled", () => {
    render(<WalletIcon />);
    expect(document.querySelector("circle")).toHaveAttribute("fill", "currentColor");
  });
});

describe("notices", () => {
  let holder: NoticeHolder;
  function Shell() {
    const [notice, setNotice] = useState<Notice | null>(null);
    useEffect(() => {
      holder = notice_holder(setNotice);
      return holder.dispose;
    }, []);
    return <NoticeToast notice={notice} onClose={() => holder.setNotice("")} />;
  }

  it.each([
    ["success", "status", "操作成功", "✓"],
    ["info", "status", "操作提示", "i"],
  ] as const)("a %s notice vanishes after 8 s, counted again from each new notice", (kind, role, title, symbol) => {
    vi.useFakeTimers();
    render(<Shell />);
    act(() => holder.setNotice("已保存", kind));
    const toast = screen.getByRole(role);
    expect(toast).toHaveClass("toast", `toast-${kind}`);
    expect(toast).toHaveTextContent(`${symbol}${title}已保存`);
    act(() => vi.advanceTimersByTime(5_000));
    act(() => holder.setNotice("又保存了", kind));
    act(() => vi.advanceTimersByTime(7_999));
    expect(screen.getByRole(role)).toHaveTextContent("又保存了");
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole(role)).toBeNull();
  });

  it("a warning stays until it is closed, and defaults to success", async () => {
    vi.useFakeTimers();
    render(<Shell />);
    act(() => holder.setNotice("请先保存"));
    expect(screen.getByRole("status")).toHaveClass("toast-success");
    act(() => holder.setNotice("请先保存", "warning"));
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getByRole("alert")).toHaveTextContent("需要处理请先保存");
    act(() => screen.getByRole("button", { name: "关闭这条提示" }).click());
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
