// @vitest-environment node
import {
  build_capability_input,
  build_metrics_value,
  check_matrix_accounts,
  form_draft_key,
  FormRuleError,
  parse_non_negative,
} from "./value_rules";
import { build_task_body } from "./task_body";

const failure = (work: () => unknown): string => {
  try {
    work();
  } catch (error) {
    expect(error).toBeInstanceOf(FormRuleError);
    return (error as Error).message;
  }
  throw new Error("the rule passed");
};

const NUMBER_MESSAGE = "请输入真实的非负数，未知项留空。";
const account = (name: string, change: object = {}) => ({ name, role: "门店日常", audience: "附近居民", ...change });

describe("parse_non_negative", () => {
  it.each([
    [undefined, undefined],
    [null, undefined],
    ["", undefined],
    [0, 0],
    ["12", 12],
    [" 2.5 ", 2.5],
    ["1e3", 1000],
  ])("%j → %j", (value, expected) => expect(parse_non_negative(value)).toBe(expected));

  it.each([["-1"], [-0.5], ["abc"], ["12元"], ["  "], [Number.POSITIVE_INFINITY], [true]])("%j fails", (value) => {
    expect(failure(() => parse_non_negative(value))).toBe(NUMBER_MESSAGE);
  });
});

describe("build_metrics_value", () => {
  it("converts shares to ratios, keeps counts, and leaves unknown metrics null", () => {
    const entries = build_metrics_value({
      period: "本周",
      source: "后台",
      conversionBasis: "到店",
      actual: { completionRate: "35", conversionCount: "4", views: "" },
    });
    expect(entries).toHaveLength(8);
    expect(entries[0]).toEqual({ actual: null, target: null });
    expect(entries[1]).toEqual({
      actual: { value: 0.35, unit: "ratio", period: "本周", source: "后台" },
      target: null,
    });
    expect(entries[2]).toEqual({
      actual: { value: 4, unit: "人", period: "本周", source: "后台", conversionBasis: "到店" },
      target: null,
    });
    expect(entries[4].actual).toBeNull();
  });

  it("shows all metrics unknown when nothing was typed", () => {
    expect(build_metrics_value({})).toEqual(Array.from({ length: 8 }, () => ({ actual: null, target: null })));
  });

  it.each([
    [{ completionRate: "101" }, "占比不能超过 100%。"],
    [{ views: "100", localShare: "-3" }, NUMBER_MESSAGE],
    [{ likes: "很多" }, NUMBER_MESSAGE],
  ])("refuses %j", (actual, message) => {
    expect(failure(() => build_metrics_value({ actual }))).toBe(message);
  });
});

describe("check_matrix_accounts", () => {
  it("trims parts and keeps the optional ones only when filled", () => {
    expect(check_matrix_accounts([account(" 巷口花事 ", { publicAccountRef: " @xk ", accountType: "" })])).toEqual([
      { name: "巷口花事", role: "门店日常", audience: "附近居民", publicAccountRef: "@xk" },
    ]);
  });

  it("accepts references that differ only in letter case", () => {
    expect(
      check_matrix_accounts([account("甲", { publicAccountRef: "ab" }), account("乙", { publicAccountRef: "AB" })]),
    ).toHaveLength(2);
  });

  it.each([
    ["no accounts", [], "请填写 1—5 个当前平台的账号资料。"],
    ["not a list", undefined, "请填写 1—5 个当前平台的账号资料。"],
    ["six accounts", ["1", "2", "3", "4", "5", "6"].map((n) => account(n)), "请填写 1—5 个当前平台的账号资料。"],
    ["an unknown key", [account("甲", { accountId: "x" })], "账号资料格式已变化，请重新填写本次账号资料。"],
    ["an entry that is a list", [["甲"]], "账号资料格式已变化，请重新填写本次账号资料。"],
    ["a missing role", [{ name: "甲", audience: "人" }], "请填写账号 1 的内容分工。"],
    ["an optional part that is not text", [account("甲", { accountType: 3 })], "请填写账号 1 的账号类型。"],
    [
      "a blank audience",
      [account("甲"), account("乙", { audience: "  " })],
      "账号 2 的目标受众须填写，且不能超过 2000 字。",
    ],
    ["a long name", [account("名".repeat(201))], "账号 1 的名称须填写，且不能超过 200 字。"],
    [
      "a long reference",
      [account("甲", { publicAccountRef: "r".repeat(301) })],
      "账号 1 的主页或公开标识不能超过 300 字。",
    ],
    ["names differing in case", [account("Flower"), account("flower")], "账号名称重复，请用可区分的名称填写。"],
    ["names differing in width", [account("ＡＢ"), account("ab")], "账号名称重复，请用可区分的名称填写。"],
    [
      "equal references",
      [account("甲", { publicAccountRef: "@x" }), account("乙", { publicAccountRef: "@ｘ" })],
      "账号主页或公开标识重复，请核对。",
    ],
  ])("refuses %s", (_case, list, message) => {
    expect(failure(() => check_matrix_accounts(list))).toBe(message);
  });
});

describe("build_capability_input value rules", () => {
  const material = (content: string, change: object = {}) => ({ content, ...change });

  it.each([
    ["a required text of blanks", "T02", { industryOrKeyword: "   " }, false, "请填写行业或核心关键词。"],
    ["a required text left out", "T03", { industry: "花店", city: "成都" }, false, "请填写真实优势。"],
    ["a required material missing", "V04", {}, false, "请补充已收集的竞品资料的真实正文。"],
    [
      "a required material of blanks",
      "V04",
      { competitorSourceIds: material("  ", { description: "说明" }) },
      false,
      "请补充已收集的竞品资料的真实正文。",
    ],
    [
      "a material that is too long",
      "V04",
      { competitorSourceIds: material("字".repeat(30_001)) },
      false,
      "每份已收集的竞品资料最多 30000 字，请保留当前任务必要部分。",
    ],
    ["a count of zero", "M04-01", { count: "0" }, false, "请核对选题数量的有效数量。"],
    ["a fractional count", "M04-01", { count: "2.5" }, false, "请核对选题数量的有效数量。"],
    ["a negative count", "M04-01", { count: "-1" }, false, NUMBER_MESSAGE],
    ["a count left empty", "M04-01", { count: "" }, false, "请填写选题数量。"],
    ["a fractional work count", "T01", { workCount: "3.5" }, false, "请核对作品数量的有效数量。"],
    [
      "one ratio part",
      "M04-01",
      { count: 20, ratio: ["50", "", ""] },
      false,
      "请完整填写三类比例，或全部留空以沿用定位。",
    ],
    [
      "two ratio parts",
      "M04-01",
      { count: 20, ratio: ["50", "50"] },
      false,
      "请完整填写三类比例，或全部留空以沿用定位。",
    ],
    ["a zero ratio", "M04-01", { count: 20, ratio: ["0", "0", "0"] }, false, "三类比例不能全部为零。"],
    ["a metric share above 100", "M01", { metrics: { actual: { localShare: "120" } } }, false, "占比不能超过 100%。"],
    ["no durations chosen", "M04-02", { selectedTopic: "选题", durations: [] }, false, "请填写口播目标时长。"],
    [
      "no duration chosen",
      "M04-05",
      { referenceSourceIds: material("参考"), deliverables: ["copy"] },
      false,
      "请填写已选口播目标时长。",
    ],
    [
      "a trimmed delivery checklist",
      "M04-06",
      { frequency: 7, durations: [15], deliveryChecklist: ["topic", "copy"] },
      false,
      "周更基础交付内容须完整保留。",
    ],
    [
      "dates that differ from the frequency",
      "M04-06",
      { frequency: "3", durations: [15], dates: ["2025-06-02", "2025-06-04"] },
      false,
      "发布日期数量应与本周发布次数一致；也可以清空日期，先生成建议日序。",
    ],
    ["a cost-billed matrix left empty", "V03", {}, true, "请填写 1—5 个当前平台的账号资料。"],
    [
      "a cost-billed matrix with duplicate names",
      "V03",
      { matrixAccounts: [account("Ａ"), account("a")] },
      true,
      "账号名称重复，请用可区分的名称填写。",
    ],
  ])("refuses %s", (_case, tool, values, cost, message) => {
    expect(failure(() => build_capability_input(tool, values, cost))).toBe(message);
  });

  it("stops at the first failing field in form order before the missing-field check", () => {
    expect(failure(() => build_capability_input("M04-01", { count: "", ratio: ["1"] }))).toBe(
      "请完整填写三类比例，或全部留空以沿用定位。",
    );
  });

  it("sends a material of exactly 30000 characters", () => {
    const content = "字".repeat(30_000);
    const built = build_capability_input("V04", { competitorSourceIds: { content } });
    expect((built.input.sources as { content: string }[])[0].content).toHaveLength(30_000);
  });

  it("drops an optional material of blanks whatever its description says", () => {
    expect(build_capability_input("M01", { noticeSourceIds: { content: " ", description: "通知" } })).toEqual({
      input: {},
      parameters: {},
    });
  });

  it.each([
    ["left empty", ["", "", ""], undefined],
    ["missing", undefined, undefined],
    ["filled", ["50", "30", "20"], [50, 30, 20]],
  ])("a ratio %s", (_case, ratio, expected) => {
    expect(build_capability_input("M04-01", { count: 20, ratio }).parameters.ratio).toEqual(expected);
  });

  it("sends the filled dates only, and no dates at all passes", () => {
    const with_dates = build_capability_input("M04-06", {
      frequency: "1",
      durations: [15],
      dates: ["2025-06-02", ""],
      deliveryChecklist: ["topic", "copy", "title", "tags", "storyboard", "schedule"],
    });
    expect(with_dates.parameters.dates).toEqual(["2025-06-02"]);
    expect("dates" in build_capability_input("M04-06", { frequency: 3, durations: [15], dates: [] }).parameters).toBe(
      false,
    );
  });
});

describe("task bodies", () => {
  const scope = { profileId: "p1", platformAccountId: "a1", platform: "douyin", profileVersion: 4 };
  const body = (toolId: string, values: Record<string, unknown>, costBilling = false, mode = "single") =>
    build_task_body({
      toolId,
      mode,
      scope,
      capabilityInput: build_capability_input(toolId, values, costBilling),
      costBilling,
      idem: "11111111-1111-4111-8111-111111111111",
    });

  it("builds the weekly batch from its defaults and typed dates", () => {
    const values = {
      frequency: "2",
      bias: "",
      durations: [15, 30, 60],
      dates: ["2025-06-02", "2025-06-05"],
      shootingConditions: "店内",
      deliveryChecklist: ["topic", "copy", "title", "tags", "storyboard", "schedule", "cover"],
      selectedCopyVersionIds: ["v1"],
    };
    expect(body("M04-06", values, false, "weekly")).toEqual({
      route: "prompt-r1",
      toolId: "M04-06",
      profileId: "p1",
      platformAccountId: "a1",
      mode: "weekly",
      input: { shootingConditions: "店内" },
      parameters: {
        dates: ["2025-06-02", "2025-06-05"],
        frequency: 2,
        durations: [15, 30, 60],
        deliveryChecklist: ["topic", "copy", "title", "tags", "storyboard", "schedule", "cover"],
      },
      idem: "11111111-1111-4111-8111-111111111111",
    });
  });

  it("builds a storyboard task with its chosen duration as a number and text as typed", () => {
    expect(body("M04-03", { copyVersionId: "c1", selectedCopy: " 口播全文 ", duration: "30", props: "" })).toEqual({
      route: "prompt-r1",
      toolId: "M04-03",
      profileId: "p1",
      platformAccountId: "a1",
      mode: "single",
      input: { selectedCopy: " 口播全文 " },
      parameters: { duration: 30 },
      idem: "11111111-1111-4111-8111-111111111111",
    });
  });

  it("builds an account diagnosis with its metrics and materials", () => {
    const built = body("M01", {
      nickname: "巷口花事",
      metrics: { period: "6月", source: "后台", actual: { views: "1200" } },
      noticeSourceIds: { content: "处罚通知正文", description: "通知.txt", period: "6月" },
    });
    expect(built.input).toEqual({
      nickname: "巷口花事",
      metrics: [
        { actual: null, target: null },
        { actual: null, target: null },
        { actual: null, target: null },
        { actual: null, target: null },
        { actual: { value: 1200, unit: "次", period: "6月", source: "后台" }, target: null },
        { actual: null, target: null },
        { actual: null, target: null },
        { actual: null, target: null },
      ],
      sources: [
        {
          field: "noticeSourceIds",
          kind: "text",
          sourceType: "manual",
          content: "处罚通知正文",
          description: "通知.txt",
          period: "6月",
          unit: "",
          limitations: "",
        },
      ],
    });
    expect(built.parameters).toEqual({});
  });

  it("builds a cost-billed matrix task with the accepted accounts and the scope's platform and version", () => {
    expect(body("V03", { matrixAccounts: [account(" 主号 ")], staffResources: "两人" }, true, "service")).toEqual({
      route: "prompt-r1",
      toolId: "V03",
      profileId: "p1",
      platformAccountId: "a1",
      mode: "service",
      input: {
        matrixAccountMaterials: [{ name: "主号", role: "门店日常", audience: "附近居民" }],
        staffResources: "两人",
      },
      parameters: {},
      idem: "11111111-1111-4111-8111-111111111111",
      targetPlatform: "douyin",
      businessProfileExpectedVersion: 4,
    });
  });

  it("sends the chosen matrix accounts as held outside cost billing", () => {
    const chosen = [{ accountId: "x", platform: "douyin", accountType: "个人号", role: "主号", audience: "居民" }];
    expect(body("V03", { matrixAccounts: chosen }).input).toEqual({ matrixAccounts: chosen });
  });
});

describe("form_draft_key", () => {
  it("joins the account key, scope, capability, mode and source task", () => {
    expect(form_draft_key("acc:3", { profileId: "p", platformAccountId: "a" }, "M01", "single")).toBe(
      '["acc:3","p","a","M01","single",""]',
    );
    expect(form_draft_key("acc", { profileId: "p", platformAccountId: "a" }, "M01", "rewrite", "t9")).toBe(
      '["acc","p","a","M01","rewrite","t9"]',
    );
  });
});
