import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { SectionCopy } from "./SectionCopy";

const text = "导语\n## 准备\n甲\n### 道具\n乙\n## 拍摄\n丙\n";

describe("SectionCopy", () => {
  it("offers nothing for a text with one heading", () => {
    const { container } = render(<SectionCopy text={"# 一\n正文"} notify={vi.fn()} fail={vi.fn()} />);
    expect(container).toBeEmptyDOMElement();
  });

  it("copies the chosen section's exact characters", async () => {
    const user = userEvent.setup();
    const notify = vi.fn();
    render(<SectionCopy text={text} notify={notify} fail={vi.fn()} />);
    await user.click(screen.getByText("分段复制"));
    expect(screen.getByRole("button", { name: /^要复制的段落 / })).toHaveTextContent("1. 开头说明");
    await user.click(screen.getByRole("button", { name: /^要复制的段落 / }));
    const options = within(screen.getByRole("group", { name: "要复制的段落选项" })).getAllByRole("button");
    expect(options.map((button) => button.textContent)).toEqual([
      "1. 开头说明 ✓",
      "2. 准备",
      "3. 准备 / 道具",
      "4. 拍摄",
    ]);
    await user.click(screen.getByRole("button", { name: "2. 准备" }));
    expect(
      screen.getByText(
        (_, element) => element?.tagName === "PRE" && element.textContent === "## 准备\n甲\n### 道具\n乙\n",
      ),
    ).toBeInTheDocument();

    await user.click(screen.getByRole("button", { name: "复制这一段" }));
    expect(await navigator.clipboard.readText()).toBe("## 准备\n甲\n### 道具\n乙\n");
    expect(notify).toHaveBeenCalledWith("这段文字已复制");
  });

  it("falls back to the first section when the text loses the chosen one, and reports a failed copy", async () => {
    const user = userEvent.setup();
    const fail = vi.fn();
    const { rerender } = render(<SectionCopy text={text} notify={vi.fn()} fail={fail} />);
    await user.click(screen.getByText("分段复制"));
    await user.click(screen.getByRole("button", { name: /^要复制的段落 / }));
    await user.click(screen.getByRole("button", { name: "4. 拍摄" }));
    expect(screen.getByRole("button", { name: /^要复制的段落 / })).toHaveTextContent("4. 拍摄");
    rerender(<SectionCopy text={"## 甲\n一\n## 乙\n二\n"} notify={vi.fn()} fail={fail} />);
    expect(screen.getByRole("button", { name: /^要复制的段落 / })).toHaveTextContent("1. 甲");

    vi.spyOn(navigator.clipboard, "writeText").mockRejectedValue(new Error("denied"));
    await user.click(screen.getByRole("button", { name: "复制这一段" }));
    expect(fail).toHaveBeenCalledWith("复制未完成，请选中预览文字后手动复制。");
  });
});
