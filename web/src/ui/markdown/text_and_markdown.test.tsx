import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { result_display_text } from "../result_display_text";
import { ResultMarkdown } from "./ResultMarkdown";
import { SafeMarkdown } from "./SafeMarkdown";
import { split_text_sections } from "../plain_text/split_text_sections";

const labels = (text: string) =>
  split_text_sections(text).map(({ label, start, end }) => [label, text.slice(start, end)]);

describe("split_text_sections", () => {
  it("gives no sections with one heading", () => {
    expect(split_text_sections("# 标题\n正文\n")).toEqual([]);
  });

  it("cuts at headings with nested labels, an opening part and sub-sections inside their parent", () => {
    const text = "导语\n# 方案 #\n甲\n## 第一步\n乙\r\n**要点**\n丙\n# 附录\n丁";
    expect(labels(text)).toEqual([
      ["开头说明", "导语\n"],
      ["方案", "# 方案 #\n甲\n## 第一步\n乙\r\n**要点**\n丙\n"],
      ["方案 / 第一步", "## 第一步\n乙\r\n"],
      ["方案 / 要点", "**要点**\n丙\n"],
      ["附录", "# 附录\n丁"],
    ]);
  });

  it("ignores heading lines inside fenced code until the fence closes with as many marks", () => {
    const text = "# 一\n````md\n# 不是标题\n```\n## 仍在代码里\n````\n# 二\n";
    expect(labels(text).map(([label]) => label)).toEqual(["一", "二"]);
    expect(split_text_sections("# 一\n~~~\n# 不是\n~~~\n  \n")).toEqual([]);
  });

  it("takes no blank opening part and does not take #hashtag lines or indented code as headings", () => {
    expect(labels("  \n# 一\n#话题\n    # 缩进代码\n# 二\n").map(([label]) => label)).toEqual(["一", "二"]);
  });
});

describe("result_display_text", () => {
  const trailer =
    "\n\n## 操作检查\n1. 已按当前账号档案保存输入。\n2. 已完成任务状态与积分结算流程。\n3. 可以复制、导出，或继续提交修改意见。\n\n## 下一步\n确认交互后，将接入正式模型并单独验收文字质量。";
  const rehearsal = "> 本机流程演练结果。没有调用真实 AI，不可作为经营建议。\n\n## 本次提交\n内容";

  it.each([
    [
      "drops the rehearsal trailer and the submission heading",
      rehearsal + trailer,
      undefined,
      "> 本机流程演练结果。没有调用真实 AI，不可作为经营建议。\n\n内容",
    ],
    [
      "keeps a rehearsal text without the exact trailer",
      rehearsal + trailer + " ",
      undefined,
      rehearsal + trailer + " ",
    ],
    ["drops a first line that is the title", "  # 账号定位  \n\n正文", "账号定位", "正文"],
    ["keeps a title line with two blanks after #", "#  账号定位\n正文", "账号定位", "#  账号定位\n正文"],
    ["keeps a one-line text", "# 账号定位", "账号定位", "# 账号定位"],
    [
      "tidies the beginner notes list",
      "前言\n1. 1、保留\n\n## 新手盲区提醒\n\n1. 1、要点\n2. 2．先\n1. 12\n4. 4．要点\n3. 3.",
      undefined,
      "前言\n1. 1、保留\n\n## 新手盲区提醒\n\n1. 要点\n2. 先\n1. 12\n4. 4．要点\n3. 3.",
    ],
  ])("%s", (_case, text, title, shown) => {
    expect(result_display_text(text, title)).toBe(shown);
  });
});

describe("Markdown from the service", () => {
  it("shows HTML as text and runs nothing", () => {
    const ran = { value: false };
    (window as unknown as { corvala_ran: () => void }).corvala_ran = () => (ran.value = true);
    const text =
      '点评 <img src=x onerror="corvala_ran()"> 与 <script>corvala_ran()</script>\n\n<div onclick="corvala_ran()">块</div>';
    const { container } = render(<SafeMarkdown text={text} className="markdown" />);
    expect(container.querySelector("img, script, [onerror], [onclick]")).toBeNull();
    expect(container).toHaveTextContent('<img src=x onerror="corvala_ran()">');
    expect(container).toHaveTextContent("<script>corvala_ran()</script>");
    expect(container).toHaveTextContent('<div onclick="corvala_ran()">块</div>');
    expect(ran.value).toBe(false);
  });

  it("renders images as nothing and links as their plain text", () => {
    const { container } = render(
      <SafeMarkdown
        text={"![图](https://x/y.png) [官网](javascript:alert(1)) https://example.com"}
        className="markdown"
      />,
    );
    expect(container.querySelector("img, a")).toBeNull();
    expect(container).toHaveTextContent("官网 https://example.com");
  });

  it("hands a caller's link element only addresses of safe kinds", () => {
    const addresses: string[] = [];
    render(
      <SafeMarkdown
        text={"[甲](https://a.example/x) [乙](javascript:alert(1)) [丙](/local?q=a:b) [丁](data:text/html,x)"}
        className="markdown"
        elements={{ a: ({ href }) => (addresses.push(String(href)), null) }}
      />,
    );
    expect(addresses).toEqual(["https://a.example/x", "", "/local?q=a:b", ""]);
  });

  it("ResultMarkdown renders GFM with the module's class and the display text", () => {
    const { container } = render(
      <ResultMarkdown
        text={"# 合规检查\n\n| 项 | 结论 |\n|---|---|\n| 用语 | 通过 |"}
        title="合规检查"
        moduleId="P06"
      />,
    );
    expect(container.firstElementChild).toHaveClass("markdown", "compliance-result");
    expect(screen.getByRole("table")).toHaveTextContent("用语通过");
    expect(screen.queryByRole("heading", { name: "合规检查" })).toBeNull();
  });
});
