import { act, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LINES_PER_LOOK, RUN_CHARS } from "../ui/limits";
import { section_finder, split_text_sections } from "../ui/plain_text/split_text_sections";
import { drawn_entries, lay_out_lists, scroll_list } from "../ui/testing/list_layout";
import { type FoundSections, section_walks } from "../ui/plain_text/useTextSections";
import { SectionCopy } from "./SectionCopy";
import { HANG_LIMIT_MS } from "../../../tests/service/hang_limit.js";

vi.mock("../ui/plain_text/split_text_sections", async (original) => {
  const real = await original<typeof import("../ui/plain_text/split_text_sections")>();
  return { ...real, section_finder: vi.fn(real.section_finder) };
});

const text = "导语\n## 准备\n甲\n### 道具\n乙\n## 拍摄\n丙\n";
const preview = () => document.querySelector(".result-section-preview");
const chooser = () => screen.queryByRole("button", { name: /^要复制的段落 / });

describe("SectionCopy", () => {
  afterEach(() => vi.restoreAllMocks());

  it("shows nothing for a blank text nor for a text of one heading", async () => {
    const { container, rerender } = render(<SectionCopy text={" \n"} notify={vi.fn()} fail={vi.fn()} />);
    expect(container).toBeEmptyDOMElement();
    rerender(<SectionCopy text={"# 一\n正文"} notify={vi.fn()} fail={vi.fn()} />);
    expect(section_finder).toHaveBeenLastCalledWith("# 一\n正文");
    expect(container).toBeEmptyDOMElement();
    rerender(<SectionCopy text={text} notify={vi.fn()} fail={vi.fn()} />);
    expect(await screen.findByText("分段复制")).toBeInTheDocument();
  });

  it("copies the chosen section's exact characters", async () => {
    const user = userEvent.setup();
    const notify = vi.fn();
    render(<SectionCopy text={text} notify={notify} fail={vi.fn()} />);
    await user.click(await screen.findByText("分段复制"));
    expect(chooser()).toHaveTextContent("1. 开头说明");
    await user.click(chooser()!);
    const options = within(screen.getByRole("group", { name: "要复制的段落选项" })).getAllByRole("button");
    expect(options.map((button) => button.textContent)).toEqual([
      "1. 开头说明 ✓",
      "2. 准备",
      "3. 准备 / 道具",
      "4. 拍摄",
    ]);
    await user.click(screen.getByRole("button", { name: "2. 准备" }));
    expect(preview()!.textContent).toBe("## 准备\n甲\n### 道具\n乙\n");

    await user.click(screen.getByRole("button", { name: "复制这一段" }));
    expect(await navigator.clipboard.readText()).toBe("## 准备\n甲\n### 道具\n乙\n");
    expect(notify).toHaveBeenCalledWith("这段文字已复制");
  });

  it("falls back to the first section when the text loses the chosen one, and reports a failed copy", async () => {
    const user = userEvent.setup();
    const fail = vi.fn();
    const { rerender } = render(<SectionCopy text={text} notify={vi.fn()} fail={fail} />);
    await user.click(await screen.findByText("分段复制"));
    await user.click(chooser()!);
    await user.click(screen.getByRole("button", { name: "4. 拍摄" }));
    expect(chooser()).toHaveTextContent("4. 拍摄");
    rerender(<SectionCopy text={"## 甲\n一\n## 乙\n二\n"} notify={vi.fn()} fail={fail} />);
    expect(chooser()).toHaveTextContent("1. 甲");

    vi.spyOn(navigator.clipboard, "writeText").mockRejectedValue(new Error("denied"));
    await user.click(screen.getByRole("button", { name: "复制这一段" }));
    expect(fail).toHaveBeenCalledWith("复制未完成，请选中预览文字后手动复制。");
  });
});

describe("SectionCopy finding the sections", () => {
  // Many lines, so that the walk takes many turns when every look at the clock finds the turn over.
  const many = Array.from(
    { length: 3_000 },
    (_, index) => `## 第 ${index + 1} 节\n正文\n\n\`\`\`\n# 代码\n\`\`\``,
  ).join("\n");

  beforeEach(() => vi.mocked(section_finder).mockClear());
  afterEach(() => vi.restoreAllMocks());
  // The turns a walk through `many` takes when every look at the clock finds the turn over.
  const WALK_TURNS = Math.ceil(many.split("\n").length / LINES_PER_LOOK);
  // Lets `count` turns of the page's tasks run, each a walk's turn when a walk is under way.
  const turns = async (count: number) => {
    for (let turn = 0; turn < count; turn += 1) await new Promise((resolve) => setTimeout(resolve, 0));
  };

  it("looks for the sections in turns that let the page go on, shows nothing meanwhile, and finds the same ones", async () => {
    const user = userEvent.setup();
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 100));
    const turns = vi.spyOn(window, "setTimeout");
    const { rerender } = render(<SectionCopy text={many} notify={vi.fn()} fail={vi.fn()} />);
    rerender(<SectionCopy text={many + ""} notify={vi.fn()} fail={vi.fn()} />);
    expect(screen.queryByText("分段复制")).toBeNull();

    await user.click(await screen.findByText("分段复制"));
    await screen.findByRole("button", { name: /^要复制的段落 / });
    expect(turns.mock.calls.filter(([, delay]) => delay === 0).length).toBeGreaterThan(10);
    expect(section_finder).toHaveBeenCalledTimes(1);
    const [first] = split_text_sections(many);
    expect(chooser()).toHaveTextContent(`1. ${first.label}`);
    expect(preview()!.textContent).toBe(many.slice(first.start, first.end));
  });

  it("walks a text again only when it changed, the last sections shown meanwhile", async () => {
    const user = userEvent.setup();
    const { rerender } = render(<SectionCopy text={text} notify={vi.fn()} fail={vi.fn()} />);
    await user.click(await screen.findByText("分段复制"));
    expect(chooser()).toHaveTextContent("1. 开头说明");
    rerender(<SectionCopy text={[text].join("")} notify={vi.fn()} fail={vi.fn()} />);
    expect(section_finder).toHaveBeenCalledTimes(1);

    // Each look at the clock ends the turn: the changed text takes turns, the last list stays.
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 100));
    rerender(<SectionCopy text={many} notify={vi.fn()} fail={vi.fn()} />);
    expect(section_finder).toHaveBeenCalledTimes(2);
    expect(chooser()).toHaveTextContent("1. 开头说明");
    await waitFor(() => expect(chooser()).toHaveTextContent("1. 第 1 节"));
    expect(preview()!.textContent).toBe(many.slice(0, many.indexOf("## 第 2 节")));
  });

  it("finds the sections of a text changed at every turn: the walk under way ends, then the latest is walked", async () => {
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 100));
    const version = (read: number) => `${many}\n## 第 ${read} 次读取\n`;
    const found: FoundSections[] = [];
    const walks = section_walks((sections) => found.push(sections));
    walks.want(version(0));
    // Changed at every turn, for three times as many turns as one walk has.
    const READS = 3 * WALK_TURNS;
    for (let read = 1; read <= READS; read += 1) {
      await turns(1);
      walks.want(version(read));
    }
    expect(found.length).toBeGreaterThan(1);
    await vi.waitFor(() => expect(found.at(-1)?.text).toBe(version(READS)), { timeout: HANG_LIMIT_MS });
    // No walk given up, each found what its own text holds.
    expect(section_finder).toHaveBeenCalledTimes(found.length);
    for (const { text, sections } of found) {
      expect(sections).toEqual(split_text_sections(text));
    }
    expect(found[0].text).toBe(version(0));
  });

  it("walks a text wanted again during the walk of another after it, and nothing once stopped", async () => {
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 100));
    const found: string[] = [];
    const walks = section_walks(({ text }) => found.push(text));
    const other = `${many}\n## 末\n`;
    walks.want(many);
    walks.want(other);
    walks.want(many);
    await vi.waitFor(() => expect(found).toEqual([many]), { timeout: HANG_LIMIT_MS });
    walks.want(other);
    walks.want(many);
    await vi.waitFor(() => expect(found).toEqual([many, other, many]), { timeout: HANG_LIMIT_MS });

    // Stopped during a walk: more turns pass than the walk has, and it finds nothing.
    walks.want(other);
    walks.stop();
    await turns(3 * WALK_TURNS);
    expect(section_finder).toHaveBeenCalledTimes(4);
    expect(found).toEqual([many, other, many]);
  });

  it("draws a long section's preview in short runs, and copies the whole section", async () => {
    const user = userEvent.setup();
    const body = "正文一行，\n".repeat(400_000);
    const long = `# 全文\n${body}## 附录\n尾\n`;
    render(<SectionCopy text={long} notify={vi.fn()} fail={vi.fn()} />);
    await user.click(await screen.findByText("分段复制"));
    await act(() => vi.waitFor(() => expect(chooser()).toHaveTextContent("1. 全文"), { timeout: HANG_LIMIT_MS }));
    const drawn = preview()!.textContent!;
    expect(long.startsWith(drawn)).toBe(true);
    expect(drawn.length).toBeLessThan(long.length / 100);
    const walker = document.createTreeWalker(preview()!, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      expect((node as Text).data.length).toBeLessThanOrEqual(RUN_CHARS);
    }
    await user.click(screen.getByRole("button", { name: "复制这一段" }));
    expect(await navigator.clipboard.readText()).toBe(long);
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
    await user.click(await screen.findByText("分段复制"));
    const trigger = await screen.findByRole("button", { name: /^要复制的段落 / });
    await user.click(trigger);
    return { user, trigger, list: () => screen.getByRole("group", { name: "要复制的段落选项" }) };
  }

  // The list keeps its whole height: the room held above and below the drawn rows and the rows.
  const list_height = (list: HTMLElement) =>
    drawn_entries(list).length * ROW +
    Array.from(list.querySelectorAll<HTMLElement>("div[aria-hidden]")).reduce(
      (sum, room) => sum + parseFloat(room.style.height),
      0,
    );

  it("draws only the sections near the chooser's view; the last is reached, chosen and copied by keyboard", async () => {
    const { user, trigger, list } = await open_chooser();
    expect(drawn_entries(list())).toEqual(Array.from({ length: drawn_entries(list()).length }, (_, index) => index));
    expect(drawn_entries(list()).length).toBeLessThanOrEqual(20);
    expect(list_height(list())).toBe(SECTIONS * ROW);

    await user.keyboard("{ArrowDown}");
    await waitFor(() => expect(screen.getByRole("button", { name: "1. 第 1 节 ✓" })).toHaveFocus());
    await user.keyboard("{End}");
    expect(screen.getByRole("button", { name: `${SECTIONS}. 第 ${SECTIONS} 节` })).toHaveFocus();
    expect(drawn_entries(list()).length).toBeLessThanOrEqual(20);
    expect(list_height(list())).toBe(SECTIONS * ROW);
    await user.keyboard("{ArrowUp}{ArrowDown}{Enter}");

    expect(trigger).toHaveTextContent(`${SECTIONS}. 第 ${SECTIONS} 节`);
    expect(preview()!.textContent).toBe(last_section);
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
    await waitFor(() => expect(screen.getByRole("button", { name: "1. 第 1 节" })).toHaveFocus());
    // Scrolled far from the focused entry, the list holds the focus and the keys go on from there.
    scroll_list(list(), 5_000 * ROW);
    expect(drawn_entries(list())).not.toContain(0);
    expect(list()).toHaveFocus();
    await user.keyboard("{ArrowDown}");
    expect(screen.getByRole("button", { name: "2. 第 2 节" })).toHaveFocus();
  });
});
