import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { drawn_entries, lay_out_lists, scroll_list } from "../ui/testing/list_layout";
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

describe("SectionCopy of a long result", () => {
  const SECTIONS = 11_039;
  const ROW = 44;
  const long_text = Array.from({ length: SECTIONS }, (_, index) => `## 第 ${index + 1} 节\n正文 ${index + 1}\n`).join(
    "",
  );
  const last_section = `## 第 ${SECTIONS} 节\n正文 ${SECTIONS}\n`;

  beforeEach(() => lay_out_lists(".choice-options", 280, ROW));
  afterEach(() => vi.restoreAllMocks());

  async function open_chooser() {
    const user = userEvent.setup();
    render(<SectionCopy text={long_text} notify={vi.fn()} fail={vi.fn()} />);
    await user.click(screen.getByText("分段复制"));
    const trigger = screen.getByRole("button", { name: /^要复制的段落 / });
    await user.click(trigger);
    return { user, trigger, list: () => screen.getByRole("group", { name: "要复制的段落选项" }) };
  }

  // The list keeps its whole height: the room held above and below the drawn rows and the rows.
  const list_height = (list: HTMLElement) =>
    drawn_entries(list).length * ROW +
    Array.from(list.querySelectorAll<HTMLElement>(":scope > div[aria-hidden]")).reduce(
      (sum, room) => sum + parseFloat(room.style.height),
      0,
    );

  it("draws only the sections near the chooser's view; the last is reached, chosen and copied by keyboard", async () => {
    const { user, trigger, list } = await open_chooser();
    expect(drawn_entries(list())).toEqual(Array.from({ length: drawn_entries(list()).length }, (_, index) => index));
    expect(drawn_entries(list()).length).toBeLessThanOrEqual(20);
    expect(list_height(list())).toBe(SECTIONS * ROW);

    await user.keyboard("{ArrowDown}");
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "1. 第 1 节 ✓" })).toHaveFocus());
    await user.keyboard("{End}");
    expect(screen.getByRole("button", { name: `${SECTIONS}. 第 ${SECTIONS} 节` })).toHaveFocus();
    expect(drawn_entries(list()).length).toBeLessThanOrEqual(20);
    expect(list_height(list())).toBe(SECTIONS * ROW);
    await user.keyboard("{ArrowUp}{ArrowDown}{Enter}");

    expect(trigger).toHaveTextContent(`${SECTIONS}. 第 ${SECTIONS} 节`);
    expect(screen.getByText((_, element) => element?.tagName === "PRE")).toHaveTextContent(
      last_section.replaceAll("\n", " ").trim(),
    );
    await user.click(screen.getByRole("button", { name: "复制这一段" }));
    expect(await navigator.clipboard.readText()).toBe(last_section);
  });

  it("opens at the chosen section and follows the reader's scrolling, the focus kept in the list", async () => {
    const { user, trigger, list } = await open_chooser();
    scroll_list(list(), 8_000 * ROW);
    expect(drawn_entries(list())).toContain(8_000);
    expect(drawn_entries(list())).not.toContain(0);
    await user.click(screen.getByRole("button", { name: "8001. 第 8001 节" }));
    expect(trigger).toHaveTextContent("8001. 第 8001 节");

    await user.click(trigger);
    expect(drawn_entries(list())).toContain(8_000);
    await user.keyboard("{ArrowDown}");
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "1. 第 1 节" })).toHaveFocus());
    // Scrolled far from the focused entry, the list holds the focus and the keys go on from there.
    scroll_list(list(), 5_000 * ROW);
    expect(drawn_entries(list())).not.toContain(0);
    expect(list()).toHaveFocus();
    await user.keyboard("{ArrowDown}");
    expect(screen.getByRole("button", { name: "2. 第 2 节" })).toHaveFocus();
  });
});
