// The direct tools: drafts kept per account, profile and tool with a version that refuses a save
// based on an older draft, and screenshot recognition as jobs named by the page's identifier.
import { is_record, json, refuse, signed_in } from "../contract.js";

const MOST_BASE64 = 5_592_408;
const MIME_TYPES = new Set(["image/png", "image/jpeg"]);
const BASE64 = /^[A-Za-z0-9+/]*={0,2}$/;

function drafts_of(state) {
  state.tool_drafts ??= new Map();
  return state.tool_drafts;
}

function jobs_of(state) {
  state.screenshot_jobs ??= new Map();
  return state.screenshot_jobs;
}

const draft_key = (account, profileId, moduleId) => [account.id, profileId, moduleId].join(":");

function is_values(value) {
  return is_record(value) && Object.values(value).every((entry) => typeof entry === "string");
}

function job_scope(query) {
  const scope = Object.fromEntries(
    ["jobId", "profileId", "moduleId", "field"].map((key) => [key, query.get(key) ?? ""]),
  );
  return Object.values(scope).every((value) => value !== "") ? scope : undefined;
}

export const routes = {
  "GET /api/tool-draft": signed_in(({ state, session, query }) => {
    const profileId = query.get("profileId") ?? "";
    const moduleId = query.get("moduleId") ?? "";
    if (profileId === "" || moduleId === "") return refuse(400, "草稿参数无效");
    const draft = drafts_of(state).get(draft_key(session.account, profileId, moduleId));
    return json(200, draft ?? { input: {}, sourceId: null, version: 0 });
  }),

  "POST /api/tool-draft": signed_in(({ state, session, body }) => {
    if (
      !is_record(body) ||
      typeof body.profileId !== "string" ||
      typeof body.moduleId !== "string" ||
      !is_values(body.input) ||
      !(body.sourceId === null || body.sourceId === undefined || typeof body.sourceId === "string") ||
      !Number.isInteger(body.version)
    ) {
      return refuse(400, "草稿内容无效");
    }
    const key = draft_key(session.account, body.profileId, body.moduleId);
    const stored = drafts_of(state).get(key);
    if (body.version !== (stored?.version ?? 0)) {
      return refuse(409, "这份草稿已在另一台设备更新，本次没有保存。", "DRAFT_CONFLICT");
    }
    const draft = { input: body.input, sourceId: body.sourceId ?? null, version: (stored?.version ?? 0) + 1 };
    drafts_of(state).set(key, draft);
    return json(200, { version: draft.version });
  }),

  // One upload per job: a repeated identifier answers the job already made.
  "POST /api/screenshots": signed_in(({ state, session, body, query }) => {
    const scope = job_scope(query);
    if (!scope) return refuse(400, "识别参数无效");
    const known = jobs_of(state).get(scope.jobId);
    if (known)
      return known.accountId === session.account.id ? json(200, known.job) : refuse(409, "识别任务编号已被使用");
    if (
      !is_record(body) ||
      !MIME_TYPES.has(body.mime) ||
      typeof body.base64 !== "string" ||
      body.base64.length === 0 ||
      body.base64.length > MOST_BASE64 ||
      !BASE64.test(body.base64)
    ) {
      return refuse(400, "请上传不超过4MB的PNG或JPEG截图。");
    }
    const bytes = Buffer.from(body.base64, "base64").length;
    const job = {
      ...scope,
      status: "completed",
      result: { text: `截图里的文字（${bytes} 字节）`, uncertain: ["第二行的数字看不清，请核对。"] },
    };
    jobs_of(state).set(scope.jobId, { accountId: session.account.id, job });
    return json(200, job);
  }),

  // A job the service does not know is answered with nothing.
  "GET /api/screenshots": signed_in(({ state, session, query }) => {
    const scope = job_scope(query);
    if (!scope) return refuse(400, "识别参数无效");
    const known = jobs_of(state).get(scope.jobId);
    return json(200, known && known.accountId === session.account.id ? known.job : null);
  }),
};
