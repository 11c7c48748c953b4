// @vitest-environment node
import type { DecisionQuestion } from "./conversation_records";
import { answer_text, normalize_answer } from "./question_rules";

const q = (kind: string, extra: Partial<DecisionQuestion> = {}): DecisionQuestion => ({
  key: "k",
  label: "问题",
  kind,
  ...extra,
});

const count = q("number", { constraints: { min: 1, max: 200, step: 1 } });
const BASE = ["topic", "copy", "title", "tags", "storyboard", "schedule"];

describe("normalize_answer", () => {
  it.each<[string, DecisionQuestion, unknown, unknown]>([
    ["a count", count, "3", 3],
    ["a count typed as number", count, 7, 7],
    ["a confirmation", q("profile_confirmation"), "anything", true],
    ["a revise", q("profile_confirmation"), "revise", "revise"],
    ["a ratio", q("ratio"), ["1", 0, "0"], [1, 0, 0]],
    ["dates without blank rows", q("dates"), ["", "2025-03-01"], ["2025-03-01"]],
    [
      "the delivery list with an extra item",
      q("multi", { key: "deliveryChecklist" }),
      [...BASE, "cover"],
      [...BASE, "cover"],
    ],
    ["a choice trimmed", q("tool_choice"), " M04-01 ", "M04-01"],
    [
      "manual material after a link",
      q("source_item"),
      { manual: " https://a.cn/x\n正文内容 " },
      { manual: "https://a.cn/x\n正文内容" },
    ],
    ["a matrix of chosen accounts", q("matrix"), [{ accountId: "a" }], [{ accountId: "a" }]],
  ])("%s is accepted", (_name, question, value, expected) => {
    expect(normalize_answer(question, value, false)).toEqual(expected);
  });

  it.each<[string, DecisionQuestion, unknown, string]>([
    ["3.5 topics", count, "3.5", "请填写有效的数量。"],
    ["0 topics", count, "0", "请填写有效的数量。"],
    ["201 topics", count, "201", "请填写有效的数量。"],
    ["an empty count", count, "", "请填写有效的数量。"],
    ["letters as count", count, "abc", "请填写有效的数量。"],
    ["one ratio filled", q("ratio"), ["1", "", ""], "请完整填写引流、信任、转化三个非负比例，且至少一个大于零。"],
    ["zero ratios", q("ratio"), [0, 0, 0], "请完整填写引流、信任、转化三个非负比例，且至少一个大于零。"],
    ["no metric", q("metrics"), { actual: {} }, "请至少填写一项实际指标；未知项留空。"],
    ["two equal dates", q("dates"), ["2025-03-01", "2025-03-01"], "请选择不重复的有效日期。"],
    ["a bad date", q("dates"), ["2025-3-1"], "请选择不重复的有效日期。"],
    ["nothing chosen", q("multi"), [], "请至少选择一项。"],
    ["a base item removed", q("multi", { key: "deliveryChecklist" }), BASE.slice(1), "周更的六项基础交付不能取消。"],
    ["six accounts", q("matrix"), [1, 2, 3, 4, 5, 6], "请选择 1—5 个已有授权账号，并核对每个账号的实际分工。"],
    [
      "a lone link as material",
      q("source_item"),
      { manual: "https://a.cn/x" },
      "请提供已读取的真实正文，最多 30000 字；仅有链接不算材料。",
    ],
    [
      "material over 30000",
      q("source_task"),
      { manual: "字".repeat(30_001) },
      "请提供已读取的真实正文，最多 30000 字；仅有链接不算材料。",
    ],
    ["a tool choice left empty", q("tool_choice"), "", "请先填写或选择本次回答。"],
    ["a text over its maximum", q("text", { constraints: { maxLength: 5 } }), "一二三四五六", "本项最多 5 字。"],
    ["a lone link as sources", q("sources"), " http://x.cn/a ", "请粘贴实际读到的正文；仅有链接不代表已读取内容。"],
    [
      "a 30000-character file over a 2000 limit",
      q("sources", { constraints: { maxLength: 2000 } }),
      "字".repeat(30_000),
      "本项最多 2000 字。",
    ],
  ])("%s fails", (_name, question, value, message) => {
    expect(() => normalize_answer(question, value, false)).toThrow(message);
  });

  it("under cost billing a matrix passes the account check with its own messages", () => {
    expect(() => normalize_answer(q("matrix"), [], true)).toThrow("请填写 1—5 个当前平台的账号资料。");
    const accounts = [{ name: "主号", role: "探店", audience: "本地" }];
    expect(normalize_answer(q("matrix"), accounts, true)).toEqual(accounts);
  });
});

describe("answer_text", () => {
  const choice = q("select", { label: "选一个", options: [{ value: "a", label: "方案A" }] });
  it.each<[DecisionQuestion, unknown, string]>([
    [choice, "a", "方案A"],
    [choice, "x".repeat(8000), "x".repeat(8000)],
    [choice, "x".repeat(8001), "已补充选一个（8001 字）"],
    [choice, 12.5, "12.5"],
    [choice, ["2025-03-01"], "已补充选一个"],
  ])("%#: the chat text", (question, answer, text) => {
    expect(answer_text(question, answer)).toBe(text);
  });
});
