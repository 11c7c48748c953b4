// The guided content workflow: the catalogue of an account's store scopes and capabilities,
// guided task creation, workflows that move one step per read, their actions with versions,
// profile saving and positioning activation, and the versioned business profile.
//
// Control through POST /__fake/account {fields: {guided: {...}}}: any of `scopes`, `tools`,
// `billingBasis`, `balances`, `library` replaces the default before the account's first read.
// The billing basis follows the account's own (`me.billingBasis`) unless `guided` names one; under
// cost-based billing the scopes stand for target platforms and follow the business profile's version.
import { randomUUID } from "node:crypto";
import {
  has_current_consent,
  is_record,
  json,
  once_per_request,
  refuse,
  signed_in,
  task_creators,
} from "../contract.js";

const PROFILE_KEYS = [
  "accountType",
  "industry",
  "category",
  "city",
  "serviceArea",
  "targetAudience",
  "persona",
  "primaryServices",
  "secondaryServices",
  "conversionGoal",
  "address",
  "priceRange",
];
const REQUIRED_KEYS = ["industry", "targetAudience", "primaryServices"];

// A profile every completeness rule accepts; the conversation area prepares the same one.
export const COMPLETE_PROFILE = {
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

const CAPABILITY_MODES = {
  E01: ["first_positioning"],
  M02: ["single"],
  "M04-01": ["workflow", "single", "rewrite"],
  "M04-02": ["single", "rewrite"],
  T01: ["single"],
  T02: ["single"],
  T03: ["single"],
  M01: ["single"],
};

const COST_BILLING = "actual-model-cost-v1";
const COST_SCOPE_PREFIX = "actual-cost:";

// Under cost-based billing a scope is a target platform of the account's one business profile.
function cost_scope(platform) {
  return {
    profileId: "business-profile",
    platformAccountId: COST_SCOPE_PREFIX + platform,
    profileName: "演示门店",
    platform,
    profile: { ...COMPLETE_PROFILE },
    confirmedProfileFields: [...PROFILE_KEYS],
    profileVersion: 1,
    positioningVersion: 0,
    canEditProfile: false,
    canActivatePositioning: false,
  };
}

function default_guided(billing_basis) {
  if (billing_basis === COST_BILLING) {
    return {
      ...standard_guided(),
      billingBasis: billing_basis,
      scopes: [cost_scope("douyin"), cost_scope("xiaohongshu")],
    };
  }
  return standard_guided();
}

function standard_guided() {
  return {
    scopes: [
      {
        profileId: "store-1",
        platformAccountId: "douyin-1",
        profileName: "演示门店",
        platform: "douyin",
        profile: { ...COMPLETE_PROFILE },
        confirmedProfileFields: [...PROFILE_KEYS],
        profileVersion: 1,
        positioningVersion: 1,
        canEditProfile: true,
        canActivatePositioning: true,
      },
      {
        profileId: "store-2",
        platformAccountId: "xhs-2",
        profileName: "第二家店",
        platform: "xiaohongshu",
        profile: { industry: "美容美发" },
        confirmedProfileFields: [],
        profileVersion: 1,
        positioningVersion: 0,
        canEditProfile: true,
        canActivatePositioning: true,
      },
    ],
    tools: Object.entries(CAPABILITY_MODES).map(([id, allowedModes]) => ({
      id,
      allowed: true,
      enabled: true,
      allowedModes,
    })),
    billingBasis: "points",
    balances: { trialRemaining: 3, workflowRemaining: 2, serviceRemaining: {} },
    library: true,
  };
}

// The account's guided state, made on first use from the defaults and the control's overrides.
function guided_of(account) {
  const overrides = structuredClone(account.guided ?? {});
  account.guided_state ??= { ...default_guided(overrides.billingBasis ?? account.me?.billingBasis), ...overrides };
  return account.guided_state;
}

const is_cost_billed = (account) => guided_of(account).billingBasis === COST_BILLING;

// A target platform's scope carries the business profile's current version.
function scope_as_read(account, scope) {
  return is_cost_billed(account) && scope.platformAccountId.startsWith(COST_SCOPE_PREFIX)
    ? { ...scope, profileVersion: business_profile_of(account).version }
    : scope;
}

function workflows_of(state) {
  state.workflows ??= new Map();
  return state.workflows;
}

const scope_key = (scope) => `${scope.profileId}:${scope.platformAccountId}`;

function find_scope(account, body) {
  return guided_of(account).scopes.find((scope) => scope_key(scope) === scope_key(body));
}

function catalog_reply(account, query) {
  const guided = guided_of(account);
  const wanted = query.get("profileId") !== null ? find_scope(account, Object.fromEntries(query)) : undefined;
  return {
    scopes: guided.scopes.map((scope) => scope_as_read(account, scope)),
    ...(wanted ? { selectedScope: { profileId: wanted.profileId, platformAccountId: wanted.platformAccountId } } : {}),
    tools: guided.tools,
    billingBasis: guided.billingBasis,
    balances: guided.balances,
    businessProfile: { version: business_profile_of(account).version },
    library: guided.library,
  };
}

// ---- workflows: each read moves a running step on to its saved output

const TOPICS = [
  {
    topicId: "t-1",
    title: "火锅锅底怎么选",
    hook: "第一次来店里，先看锅底。",
    points: ["清汤与红汤", "按人数点"],
    duration: 30,
    reason: "引流",
  },
  {
    topicId: "t-2",
    title: "老板凌晨选料",
    hook: "凌晨四点的菜市场。",
    points: ["挑选牛油", "现切鲜肉"],
    duration: 45,
    reason: "信任",
  },
];
const POSITIONINGS = [
  {
    variant: "reach",
    summary: "记录社区火锅的日常",
    customer: "附近居民",
    content: "锅底与食材",
    scenarios: ["店内", "菜市场"],
  },
  { variant: "conversion", summary: "到店套餐为主线", customer: "上班族", content: "双人套餐", scenarios: ["午市"] },
];

function output_for(step, workflow) {
  const base = {
    missingFields: [],
    reviewNotes: [],
    evidenceNotes: [],
    nextActions: [{ label: "选定选题后生成口播" }],
  };
  if (step.toolId === "E01" || step.toolId === "M02") {
    return {
      ...base,
      title: "定位候选",
      status: "draft",
      bodyMarkdown: "## 定位候选\n\n两套方向供选择。",
      data: { positionings: POSITIONINGS },
    };
  }
  if (step.stepKey === "copy") {
    return {
      ...base,
      title: "口播文案",
      status: "needs_review",
      bodyMarkdown: "## 口播文案\n\n第一次来店里，先看锅底。",
      reviewNotes: ["核对价格表述", "核对营业时间"],
      evidenceNotes: [{ quote: "门店资料", note: "来自已确认的门店资料" }],
      data: {},
    };
  }
  if (workflow.mode === "rewrite") {
    return { ...base, title: "改写结果", status: "draft", bodyMarkdown: "改写后的内容。", data: {} };
  }
  return {
    ...base,
    title: "本周选题",
    status: "draft",
    bodyMarkdown: "## 本周选题\n\n两条选题供选择。",
    data: { topics: TOPICS },
  };
}

function touch(workflow) {
  workflow.version += 1;
  workflow.expectedVersion += 1;
  if (workflow.task) workflow.task.r1.state = workflow.state;
}

// A completed step is a completed task of the account, so its result can be read, exported and
// printed by its task identifier; the first step's task is the workflow's own.
function complete_step_task(account, workflow, step) {
  let task = (account.tasks ?? []).find((entry) => entry.id === step.taskId);
  if (!task) {
    task = { id: step.taskId, kind: "r1", module_id: step.toolId, profile_id: workflow.profileId, created: Date.now() };
    account.tasks = [task, ...(account.tasks ?? [])];
  }
  task.status = "completed";
  task.result = step.result;
}

function advance(workflow, account) {
  const step = workflow.steps.find((candidate) => candidate.status === "running");
  if (!step) return;
  step.status = "completed";
  step.output = output_for(step, workflow);
  step.result = step.output.bodyMarkdown;
  step.generationOrigin = { mode: "simulation" };
  complete_step_task(account, workflow, step);
  if (step.stepKey === "copy") {
    workflow.state = "awaiting_user";
    workflow.reviewConfirmation = { taskId: step.taskId, reviewToken: randomUUID(), notes: step.output.reviewNotes };
    workflow.allowedActions = ["confirm_review", "cancel"];
  } else if (workflow.mode === "workflow") {
    workflow.state = "awaiting_user";
    workflow.allowedActions = ["select_topic", "cancel"];
  } else {
    workflow.state = "completed";
    workflow.allowedActions = [];
    if (workflow.settlement) workflow.settlement.state = "settled";
  }
  touch(workflow);
}

function new_step(tool_id, step_key) {
  return { taskId: randomUUID(), toolId: tool_id, stepKey: step_key, status: "running", result: "" };
}

function create_guided_task({ state, body, session }) {
  return once_per_request(
    state,
    body,
    () => {
      const { account } = session;
      if (typeof body.idem !== "string" || typeof body.toolId !== "string" || typeof body.mode !== "string") {
        return refuse(400, "任务请求无效");
      }
      if (!has_current_consent(account)) {
        return refuse(403, "请先阅读并明确同意当前 AI 使用说明。", "AI_CONSENT_REQUIRED");
      }
      const scope = find_scope(account, body);
      if (!scope) return refuse(403, "当前账号无权使用这个门店与平台账号。", "SCOPE_FORBIDDEN");
      const first = new_step(body.toolId, body.mode === "workflow" ? "topics" : body.mode);
      const workflow = {
        id: randomUUID(),
        accountId: account.id,
        version: 1,
        expectedVersion: 1,
        state: "generating",
        mode: body.mode,
        billingBasis: guided_of(account).billingBasis,
        settlement: { kind: body.mode === "workflow" ? "workflow" : "none", state: "reserved", units: 0 },
        profileId: scope.profileId,
        platformAccountId: scope.platformAccountId,
        profileVersion: scope_as_read(account, scope).profileVersion,
        ...(is_cost_billed(account) ? { targetPlatform: body.targetPlatform } : {}),
        steps: [first],
        allowedActions: ["cancel"],
        selectedTopicId: null,
        selectedCopyVersionId: null,
        deliveryChecklist: body.mode === "workflow" ? ["topic", "copy", "cover"] : [body.toolId],
        missingFields: [],
        reviewConfirmations: [],
      };
      const task = {
        id: first.taskId,
        kind: "r1",
        module_id: body.toolId,
        profile_id: scope.profileId,
        status: "running",
        created: state.now(),
        input: is_record(body.input) ? body.input : {},
        ...(typeof body.sourceTaskId === "string" ? { source_id: body.sourceTaskId } : {}),
        r1: { workflowId: workflow.id, toolId: body.toolId, state: workflow.state },
      };
      workflow.task = task;
      workflows_of(state).set(workflow.id, workflow);
      account.tasks = [task, ...(account.tasks ?? [])];
      return json(200, task);
    },
    "idem",
  );
}
task_creators.set("prompt-r1", create_guided_task);

function workflow_reply(workflow) {
  const { task: _task, accountId: _account, ...shown } = workflow;
  return json(200, shown);
}

function own_workflow(state, account, id) {
  const workflow = workflows_of(state).get(id);
  return workflow && workflow.accountId === account.id ? workflow : undefined;
}

const ACTIONS = {
  select_topic(workflow, body) {
    if (!TOPICS.some((topic) => topic.topicId === body.topicId)) return refuse(400, "选题不存在。");
    workflow.selectedTopicId = body.topicId;
    workflow.steps.push(new_step("M04-02", "copy"));
    workflow.state = "generating";
    workflow.allowedActions = ["cancel"];
    return undefined;
  },
  confirm_review(workflow, body) {
    const review = workflow.reviewConfirmation;
    const notes = review?.notes.length ?? 0;
    const indexes = Array.isArray(body.confirmedNoteIndexes) ? body.confirmedNoteIndexes : [];
    if (!review || body.reviewToken !== review.reviewToken || body.confirmed !== true || indexes.length !== notes) {
      return refuse(400, "核对确认无效，请刷新后重试。");
    }
    workflow.reviewConfirmations.push({
      taskId: review.taskId,
      reviewToken: review.reviewToken,
      confirmedAt: Date.now(),
      noteIndexes: indexes,
    });
    delete workflow.reviewConfirmation;
    workflow.state = "completed";
    workflow.allowedActions = [];
    workflow.settlement = { kind: "workflow", state: "settled", units: 1 };
    return undefined;
  },
  continue(workflow) {
    workflow.state = "generating";
    workflow.allowedActions = ["cancel"];
    return undefined;
  },
  cancel(workflow) {
    for (const step of workflow.steps) if (step.status === "running") step.status = "cancelled";
    workflow.state = "cancelled";
    workflow.allowedActions = [];
    workflow.settlement = { kind: "workflow", state: "released", units: 0 };
    return undefined;
  },
};

// ---- the business profile, versioned

function business_profile_of(account) {
  return (
    account.businessProfile ?? {
      profileId: `profile-${account.id}`,
      version: 1,
      ready: typeof account.name === "string" && account.name.trim() !== "",
      profile: {},
      platforms: [],
    }
  );
}

// The account's first store scope as the catalogue lists it: where a test seeds its own records.
export function first_scope_of(account) {
  return scope_as_read(account, guided_of(account).scopes[0]);
}

// A guided workflow of `account` in `scope` with one completed topics step whose output is an empty
// draft with `output` over it: for tests that open a finished step holding the text they need.
export function seed_workflow(state, account, scope, output, { workflow_state = "completed", actions = [] } = {}) {
  const workflow = {
    id: randomUUID(),
    accountId: account.id,
    version: 2,
    expectedVersion: 2,
    state: workflow_state,
    mode: "workflow",
    settlement: { kind: "workflow", state: "settled", units: 0 },
    profileId: scope.profileId,
    platformAccountId: scope.platformAccountId,
    steps: [
      {
        ...new_step("M04-01", "topics"),
        status: "completed",
        generationOrigin: { mode: "simulation" },
        output: {
          title: "本周选题",
          status: "draft",
          bodyMarkdown: "## 本周选题",
          missingFields: [],
          reviewNotes: [],
          evidenceNotes: [],
          nextActions: [],
          data: {},
          ...output,
        },
      },
    ],
    allowedActions: actions,
    selectedTopicId: null,
    selectedCopyVersionId: null,
    deliveryChecklist: ["topic", "copy", "cover"],
    missingFields: [],
    reviewConfirmations: [],
  };
  workflows_of(state).set(workflow.id, workflow);
  return workflow;
}

export const routes = {
  "GET /api/prompt-r1/catalog": signed_in(({ session, query }) => json(200, catalog_reply(session.account, query))),

  "GET /api/prompt-r1/workflow": signed_in(({ state, session, query }) => {
    const workflow = own_workflow(state, session.account, query.get("id"));
    if (!workflow) return refuse(404, "没有找到这项任务。", "WORKFLOW_NOT_FOUND");
    advance(workflow, session.account);
    return workflow_reply(workflow);
  }),

  "POST /api/prompt-r1/workflow/action": signed_in(({ state, body, session }) =>
    once_per_request(
      state,
      body,
      () => {
        if (!is_record(body) || typeof body.idem !== "string") return refuse(400, "操作请求无效");
        const workflow = own_workflow(state, session.account, body.id);
        if (!workflow) return refuse(404, "没有找到这项任务。", "WORKFLOW_NOT_FOUND");
        if (body.expectedVersion !== workflow.expectedVersion) {
          return refuse(409, "任务进度已更新，请查看最新状态后再操作。", "WORKFLOW_VERSION_CONFLICT");
        }
        if (!workflow.allowedActions.includes(body.action) || !ACTIONS[body.action]) {
          return refuse(409, "当前状态不能执行这个操作。", "WORKFLOW_ACTION_NOT_ALLOWED");
        }
        const refusal = ACTIONS[body.action](workflow, body);
        if (refusal) return refusal;
        touch(workflow);
        return workflow_reply(workflow);
      },
      "idem",
    ),
  ),

  "POST /api/prompt-r1/profile": signed_in(({ state, body, session }) =>
    once_per_request(
      state,
      body,
      () => {
        const scope = is_record(body) ? find_scope(session.account, body) : undefined;
        if (!scope || !is_record(body.profile)) return refuse(400, "资料请求无效");
        if (body.expectedVersion !== scope.profileVersion) {
          return refuse(409, "门店资料已被更新，请刷新后重新核对。", "PROFILE_VERSION_CONFLICT");
        }
        scope.profile = { ...body.profile };
        scope.confirmedProfileFields = Array.isArray(body.confirmedProfileFields) ? body.confirmedProfileFields : [];
        scope.profileVersion += 1;
        return json(200, scope);
      },
      "idem",
    ),
  ),

  "POST /api/prompt-r1/positioning/activate": signed_in(({ state, body, session }) =>
    once_per_request(
      state,
      body,
      () => {
        const scope = is_record(body) ? find_scope(session.account, body) : undefined;
        if (!scope || typeof body.variant !== "string") return refuse(400, "定位请求无效");
        if (body.expectedVersion !== scope.positioningVersion) {
          return refuse(409, "当前定位已更新，请刷新后重新确认。", "POSITIONING_VERSION_CONFLICT");
        }
        scope.positioningVersion += 1;
        scope.activePositioning = { sourceTaskId: body.sourceTaskId, variant: body.variant };
        return json(200, scope);
      },
      "idem",
    ),
  ),

  "POST /api/account/nickname": signed_in(({ body, session }) => {
    const name = is_record(body) && typeof body.name === "string" ? body.name.trim() : "";
    if (name === "" || name.length > 50) return refuse(400, "昵称需为 1—50 个字。");
    session.account.name = name;
    return json(200, { ok: true });
  }),

  "POST /api/business-profile": signed_in(({ state, body, session }) =>
    once_per_request(state, body, () => {
      if (!is_record(body) || typeof body.requestId !== "string" || !is_record(body.profile)) {
        return refuse(400, "资料请求无效");
      }
      const { account } = session;
      const current = business_profile_of(account);
      if (body.expectedVersion !== current.version) {
        return refuse(409, "经营资料已在其他地方更新，请重新读取后再保存。", "BUSINESS_PROFILE_VERSION_CONFLICT");
      }
      const profile = Object.fromEntries(PROFILE_KEYS.map((key) => [key, String(body.profile[key] ?? "")]));
      const platforms = Array.isArray(body.platforms) ? body.platforms : [];
      account.businessProfile = {
        profileId: current.profileId,
        version: current.version + 1,
        ready:
          REQUIRED_KEYS.every((key) => profile[key].trim() !== "") &&
          platforms.length > 0 &&
          typeof account.name === "string" &&
          account.name.trim() !== "",
        profile,
        platforms,
        publicAddress: typeof body.publicAddress === "string" ? body.publicAddress : "",
      };
      return json(200, account.businessProfile);
    }),
  ),
};
