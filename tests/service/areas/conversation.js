// Conversations of the guided content mode: the list with titles, creation for a store scope,
// messages answered by a small scripted assistant that attaches a decision to the user's latest
// message, and the start of the decided task as a guided workflow. Every write carries a
// `requestId` and is carried out once, whatever number of times it arrives.
//
// The assistant: a request that mentions "选题" chooses the topic capability (M04-01, full
// workflow); one that mentions "定位" or "门店资料" asks to confirm a prepared store profile (with
// "待确认" in the text, one of its facts reads "待确认"); confirming it prepares the first
// positioning (E01); anything else finds no capability.
import { randomUUID } from "node:crypto";
import { is_record, json, once_per_request, refuse, signed_in, task_creators } from "../contract.js";
import { COMPLETE_PROFILE, routes as workflow_routes } from "./workflow.js";

function conversations_of(account) {
  account.conversations ??= [];
  return account.conversations;
}

function find_conversation(account, id) {
  return conversations_of(account).find((conversation) => conversation.id === id);
}

// The account's store scopes as its catalogue lists them.
function scopes_of(state, session) {
  const reply = workflow_routes["GET /api/prompt-r1/catalog"]({ state, session, query: new URLSearchParams() });
  return reply.body.scopes;
}

function scope_version(state, session, conversation) {
  const scope = scopes_of(state, session).find(
    (entry) => entry.profileId === conversation.profileId && entry.platformAccountId === conversation.platformAccountId,
  );
  return scope?.profileVersion ?? 1;
}

function decide(state, session, conversation, message) {
  const answer = is_record(message.answer) ? message.answer : undefined;
  if (answer?.key === "profile_confirmation" && answer.value === true) {
    return {
      reply: "门店资料已确认。接下来可以生成首次定位。",
      decision: {
        status: "selected",
        toolId: "E01",
        suggestedMode: "first_positioning",
        candidates: [],
        missingFields: [],
        prepared: {
          toolId: "E01",
          mode: "first_positioning",
          ready: true,
          input: {},
          parameters: {},
          usage: { label: "", policyKey: "first_positioning", remaining: null },
          sourceMessageIds: [message.id],
          selectedSources: [],
        },
      },
    };
  }
  if (answer?.key === "profile_confirmation") {
    return {
      reply: "好的，请告诉我需要修改哪一项门店资料。",
      decision: { status: "needs_input", missingFields: ["city"] },
    };
  }
  if (message.text.includes("选题")) {
    return {
      reply: "我来为你准备选题，请确认任务后开始制作。",
      decision: { status: "selected", toolId: "M04-01", suggestedMode: "workflow", candidates: [], missingFields: [] },
    };
  }
  if (message.text.includes("定位") || message.text.includes("门店资料")) {
    const profileDraft = { ...COMPLETE_PROFILE, ...(message.text.includes("待确认") ? { city: "待确认" } : {}) };
    return {
      reply: "做定位前，请先核对这份门店资料。",
      decision: {
        status: "needs_input",
        toolId: "E01",
        candidates: [],
        missingFields: [],
        question: { key: "profile_confirmation", label: "请核对门店资料", kind: "profile_confirmation" },
        prepared: {
          toolId: "E01",
          mode: "first_positioning",
          ready: false,
          input: {},
          parameters: {},
          sourceMessageIds: [message.id],
          selectedSources: [],
          profileDraft,
          profileVersion: scope_version(state, session, conversation),
        },
      },
    };
  }
  return {
    reply: "这个需求暂时没有匹配的能力。",
    decision: {
      status: "unsupported",
      reason: "当前能力目录里没有可靠匹配的能力。",
      candidates: [],
      missingFields: [],
    },
  };
}

// A task's status follows its workflow.
function task_status(state, task) {
  const workflow = state.workflows?.get(task.workflowId);
  if (!workflow) return task.status;
  if (workflow.state === "completed") return "completed";
  if (workflow.state === "cancelled") return "cancelled";
  if (workflow.state === "failed") return "failed";
  return "running";
}

function detail_reply(state, conversation) {
  const { accountId: _account, updated: _updated, ...shown } = conversation;
  return { ...shown, tasks: conversation.tasks.map((task) => ({ ...task, status: task_status(state, task) })) };
}

function latest_user(conversation) {
  return conversation.messages.findLast((message) => message.role === "user");
}

export const routes = {
  "GET /api/conversations": signed_in(({ session }) =>
    json(
      200,
      [...conversations_of(session.account)]
        .sort((a, b) => b.updated - a.updated)
        .map(({ id, title, updated }) => ({ id, title, updated })),
    ),
  ),

  "POST /api/conversations": signed_in(({ state, body, session }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string") return refuse(400, "会话请求无效");
      const scope = scopes_of(state, session).find(
        (entry) => entry.profileId === body.profileId && entry.platformAccountId === body.platformAccountId,
      );
      if (!scope) return refuse(403, "当前账号无权使用这个门店与平台账号。", "SCOPE_FORBIDDEN");
      const conversation = {
        id: randomUUID(),
        title: "新会话",
        profileId: scope.profileId,
        platformAccountId: scope.platformAccountId,
        messages: [],
        tasks: [],
        updated: state.now(),
      };
      conversations_of(session.account).push(conversation);
      return json(200, { id: conversation.id });
    }),
  ),

  "GET /api/conversations/detail": signed_in(({ state, session, query }) => {
    const conversation = find_conversation(session.account, query.get("id"));
    if (!conversation) return refuse(404, "没有找到这次会话。", "CONVERSATION_NOT_FOUND");
    return json(200, detail_reply(state, conversation));
  }),

  "POST /api/conversations/message": signed_in(({ state, body, session }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string" || typeof body.text !== "string") {
        return refuse(400, "消息请求无效");
      }
      const conversation = find_conversation(session.account, body.conversationId);
      if (!conversation) return refuse(404, "没有找到这次会话。", "CONVERSATION_NOT_FOUND");
      if (body.replyToMessageId !== undefined && body.replyToMessageId !== latest_user(conversation)?.id) {
        return refuse(409, "这条追问已经变化，请按最新会话继续。", "CONVERSATION_QUESTION_CHANGED");
      }
      const message = { id: randomUUID(), role: "user", text: body.text, answer: body.answer };
      const { reply, decision } = decide(state, session, conversation, message);
      for (const earlier of conversation.messages) delete earlier.decision;
      delete message.answer;
      conversation.messages.push({ ...message, decision }, { id: randomUUID(), role: "assistant", text: reply });
      if (conversation.title === "新会话") conversation.title = body.text.slice(0, 40);
      conversation.updated = state.now();
      return json(200, { ok: true });
    }),
  ),

  "POST /api/conversations/execute": signed_in(({ state, body, session, request }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string" || typeof body.toolId !== "string") {
        return refuse(400, "任务请求无效");
      }
      const conversation = find_conversation(session.account, body.conversationId);
      if (!conversation) return refuse(404, "没有找到这次会话。", "CONVERSATION_NOT_FOUND");
      const parameters = is_record(body.parameters) ? body.parameters : {};
      if (body.toolId === "M04-01" && body.mode !== "rewrite" && !Number.isInteger(parameters.count)) {
        return json(200, { status: "needs_input", reason: "还需要确认：", missingFields: ["count"] });
      }
      const created = task_creators.get("prompt-r1")({
        state,
        session,
        request,
        body: {
          route: "prompt-r1",
          toolId: body.toolId,
          profileId: conversation.profileId,
          platformAccountId: conversation.platformAccountId,
          mode: body.mode,
          input: is_record(body.input) ? body.input : {},
          parameters,
          ...(typeof body.sourceTaskId === "string" ? { sourceTaskId: body.sourceTaskId } : {}),
          idem: body.requestId,
        },
      });
      if (created.status !== 200) return created;
      conversation.tasks.push({
        taskId: created.body.id,
        workflowId: created.body.r1.workflowId,
        toolId: body.toolId,
        status: "running",
        sourceMessageId: typeof body.messageId === "string" ? body.messageId : undefined,
      });
      conversation.updated = state.now();
      return json(200, { status: "created", reason: "", missingFields: [] });
    }),
  ),
};
