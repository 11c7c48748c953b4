// Teaching and staff tools of the fake service: classes and enrolments in the learning world,
// assistants handing enrolments over, teachers' lesson drafts with versions and publishing, staff
// invitations and stopping staff accounts, tool settings, and prompt maintenance with its versions,
// publication record and version tests behind the maintainer's password.
//
// Seeded on first use: an active teacher (teacher-1, who teaches the learning world's class), a
// stopped teacher, two active assistants (assistant-1 is the one the learning world names) and an
// operations colleague. GET /api/management and GET /api/learning pass through here first so the
// people exist before either snapshot is read; headquarters staff see every enrolment. Set roles
// with POST /__fake/account {fields: {role, promptMaintainer: true, me: {modules}}}; a maintenance
// request needs the account's own password as `currentPassword`.
import { randomBytes, randomUUID } from "node:crypto";
import { is_record, json, once_per_request, refuse, signed_in } from "../contract.js";
import { add_account, end_sessions_of } from "../service_state.js";
import { routes as learning_routes } from "./learning.js";
import { routes as staff_routes } from "./staff.js";

const DAY_MS = 86_400_000;
const PROGRAMME_DAYS = 21;
const PAGE_SIZE = 10;
const PROMPT_LIMIT_BYTES = 64_000;
const INVITABLE = new Set(["operations", "teacher", "assistant"]);
const STAFF_ROLES = new Set(["operations", "agent", "teacher", "assistant"]);

const text = (value) => (typeof value === "string" ? value : "");
const status_of = (account) => account.status ?? "active";
const is_headquarters = (account) => account.role === "technical" || account.role === "operations";
const REFUSED_ROLE = () => refuse(403, "当前身份不能进行此操作。");

// The area's own records and people, created with the first request after a reset.
function teaching(state) {
  if (state.teaching) return state.teaching;
  const people = [
    { id: "teacher-1", username: "zhang", name: "张讲师", role: "teacher" },
    { id: "teacher-2", username: "sun", name: "孙讲师", role: "teacher", status: "inactive" },
    { id: "assistant-1", username: "lizj", name: "李助教", role: "assistant" },
    { id: "assistant-2", username: "chen", name: "陈助教", role: "assistant" },
    { id: "operations-1", username: "zhou", name: "周运营", role: "operations" },
  ];
  for (const person of people) add_account(state, { tier: "standard", ...person });
  state.teaching = {
    lessonDrafts: new Map(), // account|class|day -> {version, data}
    enrollReferences: new Map(), // reference -> {signature, reply}
    invites: [], // {id, role, token, created, expires, status}
    prompts: new Map(), // moduleId -> {versions, events, published, generation}
    tests: [], // {reference, moduleId, version, created, status, result}
  };
  return state.teaching;
}

// The learning world as the learning area keeps it, seeded through its own snapshot route; its
// first class gets the seeded teacher and an opening date.
function learning_world(context) {
  if (!context.state.learning) learning_routes["GET /api/learning"](context);
  const world = context.state.learning;
  for (const entry of world.classes) {
    entry.teacher_id ??= "teacher-1";
    entry.starts ??= world.enrollments.find((enrollment) => enrollment.class_id === entry.id)?.starts ?? null;
  }
  return world;
}

const hq_only = (handler) =>
  signed_in((context) => {
    teaching(context.state);
    return is_headquarters(context.session.account) ? handler(context) : REFUSED_ROLE();
  });

const technical_only = (handler) =>
  signed_in((context) => {
    teaching(context.state);
    return context.session.account.role === "technical" ? handler(context) : REFUSED_ROLE();
  });

function account_of(state, id, role) {
  const account = typeof id === "string" ? state.accounts.get(id) : undefined;
  return account && account.role === role && status_of(account) === "active" ? account : undefined;
}

// ---- classes and enrolments

const BEIJING_DATE = /^\d{4}-\d{2}-\d{2}$/;

function create_class(context) {
  const { state, body } = context;
  return once_per_request(state, body, () => {
    const world = learning_world(context);
    const title = text(body?.title).trim();
    if (title === "" || title.length > 100) return refuse(400, "请填写班级名称（100字以内）。");
    if (!account_of(state, body.teacherId, "teacher")) return refuse(400, "请选择有效的讲师。");
    const starts = BEIJING_DATE.test(text(body.startDate)) ? Date.parse(body.startDate + "T00:00:00+08:00") : NaN;
    if (!Number.isFinite(starts)) return refuse(400, "开营日期无效。");
    const entry = { id: randomUUID(), title, teacher_id: body.teacherId, starts };
    world.classes.push(entry);
    return json(200, entry);
  });
}

function update_class(context) {
  const { state, body } = context;
  const world = learning_world(context);
  const entry = world.classes.find((item) => item.id === body?.id);
  if (!entry) return refuse(404, "没有找到这个班级。");
  if (entry.title !== body.expectedTitle || entry.teacher_id !== body.expectedTeacherId) {
    return refuse(409, "班级已被他人调整，请刷新后核对。");
  }
  const title = text(body.title).trim();
  if (title === "" || title.length > 100) return refuse(400, "请填写班级名称（100字以内）。");
  if (!account_of(state, body.teacherId, "teacher")) return refuse(400, "请选择有效的讲师。");
  Object.assign(entry, { title, teacher_id: body.teacherId });
  for (const enrollment of world.enrollments) if (enrollment.class_id === entry.id) enrollment.title = title;
  return json(200, entry);
}

function hand_over(context) {
  const { state, body } = context;
  const world = learning_world(context);
  const enrollment = world.enrollments.find((item) => item.id === body?.enrollmentId);
  if (!enrollment) return refuse(404, "没有找到这份报名。");
  if ((enrollment.assistant_id ?? "") !== body.expectedAssistantId) {
    return refuse(409, "这份报名的助教已被他人更换，请刷新后核对。");
  }
  const assistant = account_of(state, body.assistantId, "assistant");
  if (!assistant) return refuse(400, "请选择有效的助教。");
  Object.assign(enrollment, { assistant_id: assistant.id, assistant_name: assistant.name });
  return json(200, { ok: true });
}

function enroll(context) {
  const { state, body } = context;
  const records = teaching(state);
  const world = learning_world(context);
  const reference = text(body?.reference).trim();
  if (reference === "") return refuse(400, "请填写报名单号。");
  const signature = JSON.stringify(body);
  const earlier = records.enrollReferences.get(reference);
  if (earlier) {
    return earlier.signature === signature ? earlier.reply : refuse(409, "报名单号已使用，请核对原记录。");
  }
  const member = account_of(state, body.accountId, "member");
  const assistant = account_of(state, body.assistantId, "assistant");
  const entry = world.classes.find((item) => item.id === body.classId);
  if (!member || !assistant || !entry) return refuse(400, "请选择有效的会员、助教和班级。");
  if (!["class", "personal"].includes(body.mode)) return refuse(400, "日程无效。");
  if (!Number.isSafeInteger(body.points) || body.points < 1) return refuse(400, "本次学习额度至少为1。");
  const starts = body.mode === "class" ? entry.starts : state.now();
  const enrollment = {
    id: randomUUID(),
    account_id: member.id,
    class_id: entry.id,
    student: member.name,
    title: entry.title,
    mode: body.mode,
    starts,
    expires: starts + PROGRAMME_DAYS * DAY_MS,
    display_marker: reference,
    assistant_name: assistant.name,
    assistant_id: assistant.id,
    points: body.points,
  };
  world.enrollments.push(enrollment);
  const reply = json(200, { id: enrollment.id });
  records.enrollReferences.set(reference, { signature, reply });
  return reply;
}

// ---- lesson drafts and publishing

const lesson_draft_key = (account, classId, day) => `${account.id}|${classId}|${day}`;

function lesson_draft_slot(records, key) {
  if (!records.lessonDrafts.has(key)) records.lessonDrafts.set(key, { version: 0, data: null });
  return records.lessonDrafts.get(key);
}

function teacher_class(context, classId) {
  if (context.session.account.role !== "teacher") return undefined;
  return learning_world(context).classes.find((entry) => entry.id === classId);
}

const whole_day = (value) => Number.isInteger(value) && value >= 1 && value <= PROGRAMME_DAYS;
const DRAFT_CHANGED = () => refuse(409, "课程草稿已有更新，请核对后再保存。", "DRAFT_VERSION_CONFLICT");

function save_lesson_draft(context) {
  const { state, session, body } = context;
  const records = teaching(state);
  const day = Number(body?.day);
  if (!is_record(body) || typeof body.day !== "string" || !whole_day(day) || !teacher_class(context, body.classId)) {
    return refuse(400, "课程草稿请求无效");
  }
  const slot = lesson_draft_slot(records, lesson_draft_key(session.account, body.classId, day));
  if (body.version !== slot.version) return DRAFT_CHANGED();
  slot.data = body.clear === true ? null : is_record(body.data) ? body.data : null;
  slot.version += 1;
  return json(200, { version: slot.version });
}

function publish_lesson(context) {
  const { state, session, body } = context;
  const records = teaching(state);
  const world = learning_world(context);
  if (!is_record(body) || body.publish !== true || !whole_day(body.day) || !teacher_class(context, body.classId)) {
    return refuse(400, "课程发布请求无效");
  }
  const title = text(body.title).trim();
  const content = text(body.content).trim();
  if (title === "" || content === "") return refuse(400, "请填写课程标题和内容。");
  const lesson = world.lessons.find((entry) => entry.class_id === body.classId && entry.day === body.day);
  if (body.expectedVersion !== (lesson?.version ?? 0)) {
    return refuse(409, "这节课已有新版本，请查看最新版本后再发布。", "LESSON_VERSION_CONFLICT");
  }
  const slot = lesson_draft_slot(records, lesson_draft_key(session.account, body.classId, body.day));
  if (body.draftVersion !== slot.version) return DRAFT_CHANGED();
  const recommended = Array.isArray(body.recommended) ? body.recommended.filter((id) => typeof id === "string") : [];
  const fields = { title, content: body.content, recommended, status: "published" };
  let version;
  if (lesson) {
    version = lesson.version + 1;
    Object.assign(lesson, fields, { version });
  } else {
    version = 1;
    world.lessons.push({ id: randomUUID(), class_id: body.classId, day: body.day, ...fields, version });
  }
  // A published lesson leaves no stored draft behind.
  slot.data = null;
  slot.version += 1;
  return json(200, { version });
}

function own_lesson_drafts(state, account) {
  const drafts = [];
  for (const [key, slot] of teaching(state).lessonDrafts) {
    const [account_id, class_id, day] = key.split("|");
    if (account_id === account.id && slot.data !== null) drafts.push({ class_id, day: Number(day) });
  }
  return drafts;
}

// ---- staff and invitations

function staff_members(state) {
  const world = state.learning;
  return [...state.accounts.values()]
    .filter((account) => STAFF_ROLES.has(account.role))
    .map((account) => ({
      id: account.id,
      name: account.name ?? "",
      username: account.username ?? "",
      role: account.role,
      status: status_of(account),
      class_count: world?.classes.filter((entry) => entry.teacher_id === account.id).length ?? 0,
      enrollment_count: world?.enrollments.filter((entry) => entry.assistant_id === account.id).length ?? 0,
    }));
}

function invite_list(state) {
  const now = state.now();
  return teaching(state).invites.map((invite) => ({
    id: invite.id,
    role: invite.role,
    created: invite.created,
    status: invite.status === "pending" && invite.expires <= now ? "expired" : invite.status,
  }));
}

function create_invite({ state, body }) {
  return once_per_request(state, body, () => {
    if (!INVITABLE.has(body?.role)) return refuse(400, "请选择工作人员身份。");
    const now = state.now();
    const invite = {
      id: randomUUID(),
      role: body.role,
      token: "INV-" + randomBytes(12).toString("hex").toUpperCase(),
      created: now,
      expires: now + DAY_MS,
      status: "pending",
    };
    teaching(state).invites.unshift(invite);
    return json(200, { role: invite.role, token: invite.token, expires: invite.expires });
  });
}

function change_staff_status({ state, body }) {
  const account = typeof body?.id === "string" ? state.accounts.get(body.id) : undefined;
  if (!account || !STAFF_ROLES.has(account.role)) return refuse(404, "没有找到这位工作人员。");
  if (status_of(account) !== body.expectedStatus) return refuse(409, "人员状态已变化，请刷新后核对。");
  if (!["active", "inactive"].includes(body.status)) return refuse(400, "状态无效。");
  account.status = body.status;
  if (body.status === "inactive") end_sessions_of(state, account.id);
  return json(200, { ok: true });
}

function revoke_invite({ state, body }) {
  const invite = teaching(state).invites.find((entry) => entry.id === body?.id);
  if (!invite) return refuse(404, "没有找到这份邀请。");
  if (invite.status !== "pending" || invite.expires <= state.now()) return refuse(409, "这份邀请已不能撤销。");
  invite.status = "revoked";
  return json(200, { ok: true });
}

// ---- tool settings

function save_tool_settings({ session, body }) {
  const modules = session.account.me?.modules ?? [];
  const tool = modules.find((entry) => entry.id === body?.id);
  if (!tool) return refuse(404, "没有找到这个工具。");
  if ((tool.settingsVersion ?? 0) !== body.expectedVersion)
    return refuse(409, "工具设置已被他人修改，请读取最新设置。");
  const { description, points, enabled } = body;
  if (typeof description !== "string" || description.trim() === "" || description.length > 2000) {
    return refuse(400, "请填写工具说明（2000字以内）。");
  }
  if (!Number.isSafeInteger(points) || points < 1 || points > 100_000) return refuse(400, "扣分数额无效。");
  if (typeof enabled !== "boolean") return refuse(400, "启用状态无效。");
  Object.assign(tool, { description, points, enabled, settingsVersion: (tool.settingsVersion ?? 0) + 1 });
  return json(200, { description, points, enabled, version: tool.settingsVersion });
}

// ---- prompt maintenance

function prompt_of(records, moduleId) {
  if (!records.prompts.has(moduleId)) {
    records.prompts.set(moduleId, { versions: [], events: [], published: null, generation: 1 });
  }
  return records.prompts.get(moduleId);
}

// Newest first, PAGE_SIZE at a time, older than the cursor when one is given.
function page_of(list, before, key) {
  const older = before === undefined ? list : list.filter((entry) => entry[key] < before);
  const page = older.slice(0, PAGE_SIZE);
  const next = older.length > PAGE_SIZE ? page.at(-1)[key] : undefined;
  return { page, next };
}

function overview(prompt) {
  const versions = page_of(prompt.versions, undefined, "version");
  const events = page_of(prompt.events, undefined, "seq");
  return {
    publishedVersion: prompt.published,
    latestVersion: prompt.versions[0]?.version ?? 0,
    versions: versions.page.map(version_entry),
    ...(versions.next !== undefined ? { nextVersionsBefore: versions.next } : {}),
    events: events.page.map(event_entry),
    ...(events.next !== undefined ? { nextEventsBefore: events.next } : {}),
    generation: prompt.generation,
  };
}

const version_entry = ({ id, version, created, author_name }) => ({ id, version, created, author_name });
const event_entry = ({ id, action, version, actor_name, created }) => ({ id, action, version, actor_name, created });

function record_event(state, prompt, account, action, version) {
  const seq = (prompt.events[0]?.seq ?? 0) + 1;
  prompt.events.unshift({ id: randomUUID(), seq, action, version, actor_name: account.name, created: state.now() });
}

const TEST_SAMPLES = [
  { id: "sample-task-000101", status: "completed", input: { storeName: "老街面馆", goal: "午市引流" } },
  { id: "sample-task-000102", status: "failed", input: { storeName: "老街面馆", extra: { days: 3 } } },
];

const PROMPT_ACTIONS = {
  overview({ prompt, body }) {
    if (body.versionsBefore !== undefined) {
      const { page, next } = page_of(prompt.versions, body.versionsBefore, "version");
      return json(200, {
        versions: page.map(version_entry),
        ...(next !== undefined ? { nextVersionsBefore: next } : {}),
      });
    }
    if (body.eventsBefore !== undefined) {
      const { page, next } = page_of(prompt.events, body.eventsBefore, "seq");
      return json(200, { events: page.map(event_entry), ...(next !== undefined ? { nextEventsBefore: next } : {}) });
    }
    return json(200, overview(prompt));
  },
  read({ prompt, body }) {
    const version = prompt.versions.find((entry) => entry.version === body.version);
    return version ? json(200, { version: version.version, text: version.text }) : refuse(404, "没有找到这个版本。");
  },
  save({ state, prompt, body, account }) {
    const latest = prompt.versions[0]?.version ?? 0;
    if (body.expectedVersion !== latest) return refuse(409, "已有更新的保存版本，请重新读取版本列表。");
    if (typeof body.text !== "string" || body.text.trim() === "") return refuse(400, "正文不能为空。");
    if (Buffer.byteLength(body.text, "utf8") > PROMPT_LIMIT_BYTES) return refuse(413, "正文过长。");
    const version = latest + 1;
    prompt.versions.unshift({
      id: randomUUID(),
      version,
      text: body.text,
      created: state.now(),
      author_name: account.name,
    });
    record_event(state, prompt, account, "save", version);
    return json(200, { version, overview: overview(prompt) });
  },
  publish({ state, prompt, body, account }) {
    if (body.confirmed !== true) return refuse(400, "请先确认发布。");
    if (body.expectedGeneration !== prompt.generation) return refuse(409, "发布状态已被他人更新，请重新读取版本列表。");
    if (!prompt.versions.some((entry) => entry.version === body.version)) return refuse(404, "没有找到这个版本。");
    if (body.version === prompt.published) return refuse(409, "该版本已是当前发布版本。");
    const action = prompt.published !== null && body.version < prompt.published ? "rollback" : "publish";
    prompt.published = body.version;
    prompt.generation += 1;
    record_event(state, prompt, account, action, body.version);
    return json(200, { overview: overview(prompt) });
  },
  "test-samples": ({ state }) =>
    json(
      200,
      TEST_SAMPLES.map((sample, index) => ({ ...sample, created: state.now() - (index + 1) * DAY_MS })),
    ),
  test({ state, records, prompt, body, moduleId }) {
    return once_per_request(state, body, () => {
      if (body.confirmed !== true) return refuse(400, "请先确认测试预算。");
      if (!TEST_SAMPLES.some((sample) => sample.id === body.sourceTaskId)) return refuse(400, "原任务样本无效。");
      if (!prompt.versions.some((entry) => entry.version === body.version)) return refuse(404, "没有找到这个版本。");
      const test = {
        reference: "test-" + randomUUID(),
        moduleId,
        version: body.version,
        created: state.now(),
        status: "completed",
        result: `第${body.version}版测试结果：午市套餐短视频脚本。`,
      };
      records.tests.unshift(test);
      return json(200, { reference: test.reference, version: test.version });
    });
  },
  "test-history": ({ records, moduleId }) =>
    json(
      200,
      records.tests
        .filter((test) => test.moduleId === moduleId)
        .map(({ reference, version, created, status }) => ({ reference, version, created, status })),
    ),
  "test-status"({ records, body }) {
    const test = records.tests.find((entry) => entry.reference === body.reference);
    return test ? json(200, { status: test.status, result: test.result }) : refuse(404, "没有找到这次测试。");
  },
};

function prompt_maintenance({ state, session, body, params }) {
  const account = session.account;
  const run = Object.hasOwn(PROMPT_ACTIONS, params.action) ? PROMPT_ACTIONS[params.action] : undefined;
  if (!run) return refuse(404, "没有这个维护操作。");
  if (account.promptMaintainer !== true) return refuse(403, "当前账号未开通专属维护权限。");
  if (!is_record(body) || body.currentPassword !== account.password) {
    return refuse(403, "当前维护账号密码不正确。", "CURRENT_PASSWORD_INVALID");
  }
  const moduleId = text(body.moduleId);
  if (moduleId === "") return refuse(400, "请选择工具。");
  const records = teaching(state);
  return run({ state, records, prompt: prompt_of(records, moduleId), body, account, moduleId });
}

export const routes = {
  // The desk and teaching snapshots: the people of this area exist before either is read, and
  // headquarters staff see every enrolment, teachers their own lesson drafts.
  "GET /api/management": signed_in((context) => {
    teaching(context.state);
    return staff_routes["GET /api/management"](context);
  }),
  "GET /api/learning": signed_in((context) => {
    teaching(context.state);
    const world = learning_world(context);
    const reply = learning_routes["GET /api/learning"](context);
    if (reply.status !== 200) return reply;
    const { account } = context.session;
    const body = { ...reply.body, classes: world.classes };
    if (is_headquarters(account)) body.enrollments = world.enrollments;
    if (account.role === "teacher") body.lessonDrafts = own_lesson_drafts(context.state, account);
    return json(200, body);
  }),

  "POST /api/class-create": hq_only(create_class),
  "POST /api/class-update": hq_only(update_class),
  "POST /api/enrollment-assistant": hq_only(hand_over),
  "POST /api/enroll": hq_only(enroll),

  "GET /api/lesson-draft": signed_in((context) => {
    const { state, session, query } = context;
    const day = Number(query.get("day"));
    if (!whole_day(day) || !teacher_class(context, query.get("classId"))) return refuse(400, "课程草稿请求无效");
    const slot = lesson_draft_slot(teaching(state), lesson_draft_key(session.account, query.get("classId"), day));
    return json(200, { version: slot.version, data: slot.data });
  }),
  "POST /api/lesson-draft": signed_in(save_lesson_draft),
  "POST /api/lesson": signed_in(publish_lesson),

  "GET /api/staff": technical_only(({ state }) => json(200, staff_members(state))),
  "GET /api/staff-invites": technical_only(({ state }) => json(200, invite_list(state))),
  "POST /api/staff-invites": technical_only(create_invite),
  "POST /api/staff-status": technical_only(change_staff_status),
  "POST /api/staff-invite-revoke": technical_only(revoke_invite),

  "POST /api/tool-settings": technical_only(save_tool_settings),

  "GET /api/prompt-maintenance/access": signed_in(({ session }) =>
    json(200, { available: session.account.promptMaintainer === true }),
  ),
  "POST /api/prompt-maintenance/:action": technical_only(prompt_maintenance),
};
