// @vitest-environment node
import { BusinessProfileFields } from "../workflow/catalogue/business_profile";
import type { ConversationDecision, DecisionQuestion } from "./conversation_records";
import { plan_answer, type AnswerContext } from "./answer_rules";

const COMPLETE = {
  accountType: "个人号",
  industry: "餐饮美食",
  category: "火锅店",
  city: "成都市武侯区",
  serviceArea: "门店到店服务",
  targetAudience: "附近居民；上班族",
  persona: "老板亲自选料",
  primaryServices: "火锅",
  secondaryServices: "无",
  conversionGoal: "到店成交",
  address: "暂不公开详细地址",
  priceRange: "50—200元",
};

const detail = { id: "c1", title: "", profileId: "store-1", platformAccountId: "dy-1", messages: [], tasks: [] };

function context(
  question: DecisionQuestion,
  decision: Partial<ConversationDecision> = {},
  extra: Partial<AnswerContext> = {},
) {
  return {
    detail,
    messageId: "u1",
    decision: {
      status: "needs_input",
      toolId: "",
      suggestedMode: "",
      candidates: [],
      reason: "",
      missingFields: [],
      question,
      ...decision,
    },
    question,
    invalidated: false,
    confirmationPending: false,
    ...extra,
  };
}

const profile_question = { key: "profile_confirmation", label: "核对门店资料", kind: "profile_confirmation" };
const prepared = (profileDraft: Record<string, string>) => ({
  prepared: {
    toolId: "E01",
    mode: "first_positioning",
    ready: false,
    input: {},
    parameters: {},
    sourceMessageIds: [],
    selectedSources: [],
    profileDraft,
    profileVersion: 4,
  },
});

describe("plan_answer", () => {
  it.each<[string, AnswerContext, unknown, string]>([
    [
      "an invalidated question",
      context(profile_question, {}, { invalidated: true }),
      true,
      "这轮资料确认已保存，但聊天追问已失效。请按最新会话重新说明需求。",
    ],
    [
      "a confirmation still unsettled",
      context(profile_question, {}, { confirmationPending: true }),
      true,
      "上次资料确认结果尚未核对，请先按原请求核对。",
    ],
    [
      "an answer outside the options",
      context({ key: "k", label: "", kind: "select", options: [{ value: "a", label: "A" }] }),
      "b",
      "所选回答不在当前可选范围，请重新核对。",
    ],
    [
      "a tool outside the candidates",
      context(
        { key: "k", label: "", kind: "tool_choice", options: [{ value: "T01", label: "诊断" }] },
        { candidates: ["M04-01"] },
      ),
      "T01",
      "请选择本次实际需要的能力。",
    ],
    [
      "a draft with a blank key",
      context(profile_question, prepared({ ...COMPLETE, city: " " })),
      true,
      "门店资料尚未完整，不能确认保存。",
    ],
    [
      "a draft whose fact reads 待确认",
      context(profile_question, prepared({ ...COMPLETE, city: "待确认" })),
      true,
      "门店资料尚未完整，不能确认保存。",
    ],
    [
      "a draft with 暂不确定 among choices",
      context(profile_question, prepared({ ...COMPLETE, targetAudience: "上班族；暂不确定" })),
      true,
      "门店资料尚未完整，不能确认保存。",
    ],
    [
      "a none choice beside another",
      context(profile_question, prepared({ ...COMPLETE, secondaryServices: "无；火锅" })),
      true,
      "门店资料尚未完整，不能确认保存。",
    ],
    [
      "a positioning at version 1.5",
      context({
        key: "positioning",
        label: "",
        kind: "positioning_choice",
        options: [{ value: "p", label: "P", sourceTaskId: "t", variant: "reach", expectedVersion: 1.5 }],
      }),
      "p",
      "定位候选缺少已保存来源，暂不能确认。",
    ],
    [
      "a positioning without source",
      context({
        key: "positioning",
        label: "",
        kind: "positioning_choice",
        options: [{ value: "p", label: "P", variant: "reach", expectedVersion: 1 }],
      }),
      "p",
      "定位候选缺少已保存来源，暂不能确认。",
    ],
  ])("%s is refused", (_name, ctx, answer, text) => {
    expect(plan_answer(ctx, answer)).toEqual({ kind: "refuse", text });
  });

  it("a complete draft becomes a profile save of all twelve keys, then the chat answer", () => {
    const plan = plan_answer(context(profile_question, prepared(COMPLETE)), true);
    expect(plan.kind).toBe("confirm");
    if (plan.kind !== "confirm") return;
    const { record } = plan;
    expect(Object.keys(record.body)).toEqual([
      "profileId",
      "platformAccountId",
      "expectedVersion",
      "idem",
      "profile",
      "confirmedProfileFields",
    ]);
    expect(record.body).toMatchObject({
      profileId: "store-1",
      platformAccountId: "dy-1",
      expectedVersion: 4,
      profile: COMPLETE,
    });
    expect(record.body.confirmedProfileFields).toEqual(BusinessProfileFields.map((field) => field.key));
    expect(record).toMatchObject({
      text: "已确认门店资料",
      answer: { key: "profile_confirmation", value: true },
      replyToMessageId: "u1",
    });
    expect(record.messageRequestId).not.toBe(record.body.idem);
  });

  it("revise only replies in the chat", () => {
    expect(plan_answer(context(profile_question), "revise")).toEqual({
      kind: "reply",
      text: "继续修改门店资料",
      options: { replyToMessageId: "u1", answer: { key: "profile_confirmation", value: "revise" } },
    });
  });

  it("a positioning choice activates with the option's source, variant and version", () => {
    const question = {
      key: "positioning",
      label: "",
      kind: "positioning_choice",
      options: [{ value: "p", label: "P", sourceTaskId: "t9", variant: "persona", expectedVersion: 2 }],
    };
    const plan = plan_answer(context(question), "p");
    expect(plan.kind === "confirm" && plan.record.body).toMatchObject({
      profileId: "store-1",
      platformAccountId: "dy-1",
      sourceTaskId: "t9",
      variant: "persona",
      expectedVersion: 2,
    });
    expect(plan.kind === "confirm" && plan.record.answer).toEqual({ key: "positioning", value: "p" });
  });

  it("a tool choice replies with the option's label and the chosen capability", () => {
    const question = {
      key: "tool",
      label: "",
      kind: "tool_choice",
      options: [{ value: "M04-01", label: "智能选题库" }],
    };
    expect(plan_answer(context(question, { candidates: ["M04-01"] }), "M04-01")).toEqual({
      kind: "reply",
      text: "智能选题库",
      options: { replyToMessageId: "u1", selectedToolId: "M04-01" },
    });
  });

  it("a number answers with its decimal text and the number as value; manual material passes the option check", () => {
    expect(plan_answer(context({ key: "count", label: "数量", kind: "number" }), 3)).toEqual({
      kind: "reply",
      text: "3",
      options: { replyToMessageId: "u1", answer: { key: "count", value: 3 } },
    });
    const source = { key: "src", label: "原始材料", kind: "source_item", options: [{ value: "s1", label: "成果1" }] };
    expect(plan_answer(context(source), { manual: "正文" })).toMatchObject({ kind: "reply", text: "已补充原始材料" });
  });
});
