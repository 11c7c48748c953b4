import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { TagMultiSelect } from "./TagMultiSelect";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

function Harness({ initial, report }: { initial: string; report: (value: string) => void }) {
  const [value, set_value] = useState(initial);
  return (
    <>
      <TagMultiSelect
        label="经营品类"
        options={["火锅", "烧烤", "奶茶"]}
        value={value}
        onChange={(next) => {
          report(next);
          set_value(next);
        }}
      />
      <button type="button" onClick={() => set_value("奶茶")}>
        外部改值
      </button>
    </>
  );
}

function setup(initial = "") {
  const report = vi.fn();
  render(<Harness initial={initial} report={report} />);
  return { report, box: screen.getByRole("textbox", { name: "经营品类补充内容" }), user: userEvent.setup() };
}

const tags = () => Array.from(document.querySelectorAll(".input-tag")).map((tag) => tag.firstChild?.textContent);

describe("TagMultiSelect", () => {
  it("shows repeated items once and reports typed text before Enter commits it", async () => {
    const { report, box, user } = setup("A；B；A");
    expect(tags()).toEqual(["A", "B"]);
    await user.type(box, "C");
    expect(report).toHaveBeenLastCalledWith("A；B；C");
    expect(tags()).toEqual(["A", "B"]);
    await user.keyboard("{Enter}");
    expect(tags()).toEqual(["A", "B", "C"]);
    expect(box).toHaveValue("");
    expect(box).toHaveAttribute("placeholder", "补充其他内容");
  });

  it("a suggestion commits the typed text with it, keeps the focus and toggles off when chosen", async () => {
    const { report, box, user } = setup();
    expect(box).toHaveAttribute("placeholder", "点击下方选项，可多选或自行补充");
    await user.type(box, "D");
    await user.click(screen.getByRole("button", { name: "烧烤" }));
    expect(tags()).toEqual(["D", "烧烤"]);
    expect(box).toHaveFocus();
    expect(screen.getByRole("button", { name: "烧烤" })).toHaveAttribute("aria-pressed", "true");
    await user.click(screen.getByRole("button", { name: "烧烤" }));
    expect(report).toHaveBeenLastCalledWith("D");
  });

  it("removes an item with its × button", async () => {
    const { report, user } = setup("火锅；奶茶");
    await user.click(screen.getByRole("button", { name: "移除火锅" }));
    expect(tags()).toEqual(["奶茶"]);
    expect(report).toHaveBeenLastCalledWith("奶茶");
  });

  it("commits non-blank text when the focus leaves after the pointer is released", async () => {
    const { box, user } = setup();
    await user.type(box, " 夜宵 ");
    await user.click(document.body);
    await vi.waitFor(() => expect(tags()).toEqual(["夜宵"]), { timeout: HANG_LIMIT_MS });
    expect(box).toHaveValue("");
  });

  it("a value from outside replaces the items and empties the text box", async () => {
    const { box, user } = setup("火锅");
    await user.type(box, "半句");
    await user.click(screen.getByRole("button", { name: "外部改值" }));
    await vi.waitFor(() => expect(tags()).toEqual(["奶茶"]), { timeout: HANG_LIMIT_MS });
    expect(box).toHaveValue("");
  });
});
