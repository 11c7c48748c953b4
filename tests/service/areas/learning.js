// The learning programme of the fake service: one 21-day class with lessons, the demo account
// enrolled in it beside two other students, notes with their versions and drafts, actions,
// follow-ups with guidance, and one-to-one coaching. The world is seeded with the first request
// after a reset. Who sees what follows the account's role: a member sees their own enrolments and
// the published lessons; an assistant or a teacher sees every enrolment of the class. Switch the
// demo account's role with POST /__fake/account {fields: {role}}; the same account can then
// propose coaching as the assistant and confirm it as the member.
import { randomUUID } from "node:crypto";
import { is_record, json, once_per_request, refuse, signed_in } from "../contract.js";
import { account_by_phone, DEMO_ACCOUNT } from "../service_state.js";

const DAY_MS = 86_400_000;
const BEIJING_OFFSET_MS = 8 * 3_600_000;
const PROGRAMME_DAYS = 21;
const STAFF = new Set(["assistant", "teacher"]);
const OPEN = new Set(["proposed", "confirmed"]);

const text = (value) => (typeof value === "string" ? value : "");
const beijing_day_number = (time) => Math.floor((time + BEIJING_OFFSET_MS) / DAY_MS);

// The programme day of a moment: 1 on the Beijing calendar day the enrolment starts, counted in
// Beijing days, 0 before the start and at most 21.
export function programme_day(starts, now) {
  if (!Number.isFinite(starts) || now < starts) return 0;
  return Math.min(PROGRAMME_DAYS, beijing_day_number(now) - beijing_day_number(starts) + 1);
}

function world(state) {
  if (state.learning) return state.learning;
  const demo = account_by_phone(state, DEMO_ACCOUNT.phone);
  const now = state.now();
  const starts = now - 2 * DAY_MS;
  const class_id = "class-1";
  const enrollment = (id, account_id, student, marker) => ({
    id,
    account_id,
    class_id,
    student,
    title: "短视频起号21天陪跑",
    mode: "class",
    starts,
    expires: starts + PROGRAMME_DAYS * DAY_MS,
    display_marker: marker,
    assistant_name: "李助教",
    assistant_id: "assistant-1",
  });
  state.learning = {
    classes: [{ id: class_id, title: "短视频起号21天陪跑" }],
    enrollments: [
      enrollment("enr-demo", demo?.id ?? "", "演示门店", "A01"),
      enrollment("enr-2", "student-2", "王小店", "A02"),
      enrollment("enr-3", "student-3", "Zhao Li", "A03"),
    ],
    lessons: [
      {
        id: "lesson-1",
        class_id,
        day: 1,
        title: "找准你的门店定位",
        content: "写下门店最有特色的三件事。\n再想想顾客为什么来。",
        recommended: ["P01"],
        status: "published",
        version: 1,
      },
      {
        id: "lesson-2",
        class_id,
        day: 2,
        title: "第一条口播视频",
        content: "用一分钟介绍你的招牌服务。",
        recommended: ["P04"],
        status: "published",
        version: 2,
      },
      {
        id: "lesson-3",
        class_id,
        day: 3,
        title: "评论区怎么回",
        content: "整理顾客最常问的五个问题。",
        recommended: [],
        status: "draft",
        version: 1,
      },
    ],
    notes: [], // {id, enrollment_id, lesson_id, content, bottleneck, created, version, versions: []}
    drafts: new Map(), // account|enrollment|lesson -> {version, data}
    actions: [
      {
        id: "action-1",
        enrollment_id: "enr-demo",
        title: "拍一条介绍招牌菜的视频",
        done: false,
        due: now + DAY_MS,
        tool_id: "P01",
        success_criteria: "能听清声音、看清菜品",
        created: now - DAY_MS,
        updated: null,
        source_position: 0,
      },
      {
        id: "action-2",
        enrollment_id: "enr-2",
        title: "整理三条顾客评价",
        done: true,
        due: now - DAY_MS,
        tool_id: "",
        success_criteria: "",
        created: null,
        updated: now - DAY_MS,
        source_position: 0,
      },
    ],
    artifacts: [],
    followups: [
      {
        id: "followup-2",
        enrollment_id: "enr-2",
        status: "pending",
        reason: "bottleneck:seed",
        title: "学员卡壳：不知道拍什么",
        response: "",
      },
    ],
    followupHistory: [],
    guidance: [],
    sessions: [],
    events: [],
  };
  return state.learning;
}

const draft_key = (account, enrollment_id, lesson_id) => `${account.id}|${enrollment_id}|${lesson_id}`;

function visible_enrollments(learning, account) {
  return STAFF.has(account.role)
    ? learning.enrollments
    : learning.enrollments.filter((enrollment) => enrollment.account_id === account.id);
}

function own_enrollment(learning, account, id) {
  return visible_enrollments(learning, account).find((enrollment) => enrollment.id === id);
}

function progress_of(learning, enrollment, now) {
  const day = programme_day(enrollment.starts, now);
  const due = learning.lessons.filter(
    (lesson) => lesson.class_id === enrollment.class_id && lesson.status === "published" && lesson.day <= day,
  );
  const notes = learning.notes.filter((note) => note.enrollment_id === enrollment.id);
  const actions = learning.actions.filter((action) => action.enrollment_id === enrollment.id);
  const questions = notes.filter((note) => note.bottleneck).map((note) => ({ text: note.bottleneck, count: 1 }));
  return {
    enrollmentId: enrollment.id,
    day,
    notes: {
      completed: due.filter((lesson) => notes.some((note) => note.lesson_id === lesson.id)).length,
      expected: due.length,
    },
    actions: { completed: actions.filter((action) => action.done).length, total: actions.length },
    tools: { total: 0, frequency: [] },
    questions,
  };
}

function study_records(learning, ids) {
  const notes = learning.notes
    .filter((note) => ids.has(note.enrollment_id))
    .map((note) => {
      const lesson = learning.lessons.find((entry) => entry.id === note.lesson_id);
      return {
        kind: "note",
        id: note.id,
        enrollment_id: note.enrollment_id,
        title: lesson?.title ?? "",
        lesson_day: lesson?.day ?? 0,
        content: note.content,
        bottleneck: note.bottleneck,
        updated: note.created,
        versions: note.versions,
      };
    });
  const actions = learning.actions
    .filter((action) => ids.has(action.enrollment_id))
    .map((action) => ({ kind: "action", ...action }));
  return [...notes, ...actions];
}

function snapshot(state, account) {
  const learning = world(state);
  const enrollments = visible_enrollments(learning, account);
  const ids = new Set(enrollments.map((enrollment) => enrollment.id));
  const classes = new Set(enrollments.map((enrollment) => enrollment.class_id));
  const of = (list) => list.filter((entry) => ids.has(entry.enrollment_id));
  const noteDrafts = [];
  for (const [key, slot] of learning.drafts) {
    const [account_id, enrollment_id, lesson_id] = key.split("|");
    if (account_id === account.id && slot.data !== null && ids.has(enrollment_id))
      noteDrafts.push({ enrollment_id, lesson_id });
  }
  return {
    enrollments,
    lessons: learning.lessons.filter(
      (lesson) =>
        (classes.has(lesson.class_id) || STAFF.has(account.role)) &&
        (lesson.status === "published" || account.role === "teacher"),
    ),
    // A note's earlier versions are read on their own path, never with the programme.
    notes: of(learning.notes).map(({ versions: _versions, ...note }) => note),
    noteDrafts,
    records: study_records(learning, ids),
    actions: of(learning.actions),
    artifacts: of(learning.artifacts),
    followups: of(learning.followups),
    followupHistory: learning.followupHistory.filter((entry) =>
      of(learning.followups).some((followup) => followup.id === entry.followup_id),
    ),
    studentGuidance: of(learning.guidance),
    coachingSessions: of(learning.sessions),
    coachingEvents: of(learning.events),
    progress: enrollments.map((enrollment) => progress_of(learning, enrollment, state.now())),
    classes: learning.classes,
    lessonDrafts: [],
  };
}

function draft_slot(learning, key) {
  if (!learning.drafts.has(key)) learning.drafts.set(key, { version: 0, data: null });
  return learning.drafts.get(key);
}

const DRAFT_CHANGED = () => refuse(409, "草稿已有更新，请核对后再保存。", "DRAFT_VERSION_CONFLICT");

// A stuck point written in a note becomes a question for the assistant; a changed one rewords it.
function raise_question(learning, note) {
  const reason = "bottleneck:" + note.id;
  const title = "学员卡壳：" + note.bottleneck;
  const followup = learning.followups.find((entry) => entry.reason === reason);
  if (followup) {
    if (followup.title !== title) Object.assign(followup, { title, status: "pending" });
    return;
  }
  learning.followups.push({
    id: randomUUID(),
    enrollment_id: note.enrollment_id,
    status: "pending",
    reason,
    title,
    response: "",
  });
}

function new_action(learning, state, body, enrollment) {
  const title = text(body.title).trim();
  const days = body.deadlineDays;
  if (title === "" || title.length > 500 || ![1, 2, 3].includes(days) || text(body.successCriteria).trim() === "") {
    return refuse(400, "请完整填写行动内容。");
  }
  const now = state.now();
  const action = {
    id: randomUUID(),
    enrollment_id: enrollment.id,
    title,
    done: false,
    due: now + days * DAY_MS,
    tool_id: text(body.toolId),
    success_criteria: text(body.successCriteria),
    created: now,
    updated: null,
    source_position: 0,
  };
  learning.actions.push(action);
  return json(200, action);
}

function coaching_change(learning, state, account, body, enrollment) {
  const session = learning.sessions.find((entry) => entry.id === body.id && entry.enrollment_id === enrollment.id);
  if (!session) return refuse(404, "没有找到这次辅导安排。");
  if (body.expectedVersion !== session.version) return refuse(409, "辅导安排已有更新，请刷新后核对。");
  const allowed =
    (body.status === "confirmed" &&
      account.role === "member" &&
      session.status === "proposed" &&
      session.starts > state.now()) ||
    (body.status === "completed" &&
      account.role === "assistant" &&
      session.status === "confirmed" &&
      session.starts <= state.now()) ||
    (body.status === "cancelled" && ["member", "assistant"].includes(account.role) && OPEN.has(session.status));
  if (!allowed) return refuse(409, "当前状态不能这样修改辅导安排。");
  if (body.status !== "confirmed" && text(body.note).trim() === "") return refuse(400, "请填写说明。");
  Object.assign(session, { status: body.status, note: text(body.note), version: session.version + 1 });
  learning.events.push({
    id: randomUUID(),
    enrollment_id: enrollment.id,
    session_id: session.id,
    created: state.now(),
    actor_role: account.role,
    status: body.status,
    note: text(body.note),
  });
  return json(200, session);
}

/** Puts a result archived to the demo member's enrolment into the course's archive (the benches). */
export function seed_archived_result(state, { task_id, module_id, result }) {
  world(state).artifacts.push({ task_id, enrollment_id: "enr-demo", chapter: "工具成果", module_id, result });
}

export const routes = {
  "GET /api/learning": signed_in(({ state, session }) => json(200, snapshot(state, session.account))),

  "GET /api/note-draft": signed_in(({ state, session, query }) => {
    const learning = world(state);
    const slot = draft_slot(learning, draft_key(session.account, query.get("enrollmentId"), query.get("lessonId")));
    return json(200, { version: slot.version, data: slot.data });
  }),

  "POST /api/note-draft": signed_in(({ state, session, body }) => {
    const learning = world(state);
    if (!is_record(body) || !own_enrollment(learning, session.account, body.enrollmentId))
      return refuse(400, "草稿请求无效");
    const slot = draft_slot(learning, draft_key(session.account, body.enrollmentId, body.lessonId));
    if (body.version !== slot.version) return DRAFT_CHANGED();
    slot.data = body.clear === true ? null : is_record(body.data) ? body.data : null;
    slot.version += 1;
    return json(200, { version: slot.version });
  }),

  "POST /api/note": signed_in(({ state, session, body }) => {
    const learning = world(state);
    const enrollment = is_record(body) && own_enrollment(learning, session.account, body.enrollmentId);
    const lesson = enrollment && learning.lessons.find((entry) => entry.id === body.lessonId);
    if (!enrollment || !lesson || session.account.role !== "member") return refuse(400, "笔记请求无效");
    if (text(body.content).trim() === "") return refuse(400, "请写下今天学到的内容。");
    const slot = draft_slot(learning, draft_key(session.account, enrollment.id, lesson.id));
    if (body.draftVersion !== slot.version) return DRAFT_CHANGED();
    let note = learning.notes.find((entry) => entry.enrollment_id === enrollment.id && entry.lesson_id === lesson.id);
    if ((note?.version ?? 0) !== body.expectedVersion) return refuse(409, "笔记已有更新，请核对最新保存的内容。");
    const now = state.now();
    if (note) {
      note.versions.unshift({
        id: randomUUID(),
        saved_at: note.created,
        content: note.content,
        bottleneck: note.bottleneck,
      });
      Object.assign(note, {
        content: body.content,
        bottleneck: text(body.bottleneck),
        created: now,
        version: note.version + 1,
      });
    } else {
      note = {
        id: randomUUID(),
        enrollment_id: enrollment.id,
        lesson_id: lesson.id,
        content: body.content,
        bottleneck: text(body.bottleneck),
        created: now,
        version: 1,
        versions: [],
      };
      learning.notes.push(note);
    }
    if (note.bottleneck) raise_question(learning, note);
    slot.data = null;
    slot.version += 1;
    return json(200, { id: note.id, version: note.version });
  }),

  "POST /api/action": signed_in(({ state, session, body }) =>
    once_per_request(state, body, () => {
      const learning = world(state);
      if (!is_record(body) || session.account.role !== "member") return refuse(400, "行动请求无效");
      if (typeof body.requestId === "string") {
        const enrollment = own_enrollment(learning, session.account, body.enrollmentId);
        return enrollment ? new_action(learning, state, body, enrollment) : refuse(400, "行动请求无效");
      }
      const action = learning.actions.find(
        (entry) => entry.id === body.id && own_enrollment(learning, session.account, entry.enrollment_id),
      );
      if (!action || typeof body.done !== "boolean") return refuse(404, "没有找到这条行动。");
      Object.assign(action, { done: body.done, updated: state.now() });
      return json(200, action);
    }),
  ),

  "POST /api/followup": signed_in(({ state, session, body }) => {
    const learning = world(state);
    if (!is_record(body) || session.account.role !== "assistant") return refuse(403, "只有助教可以记录跟进。");
    const followup = learning.followups.find((entry) => entry.id === body.id);
    if (!followup) return refuse(404, "没有找到这条跟进事项。");
    if (body.expectedTitle !== followup.title || body.expectedResponse !== followup.response) {
      return refuse(409, "这条问题或回复已有更新，请核对后再保存。");
    }
    if (text(body.response).trim() === "") return refuse(400, "请填写处理记录。");
    learning.followupHistory.push({
      id: randomUUID(),
      followup_id: followup.id,
      recorded: state.now(),
      status: followup.status,
      title: followup.title,
      response: followup.response,
    });
    Object.assign(followup, { status: "done", response: body.response });
    return json(200, followup);
  }),

  "POST /api/student-guidance": signed_in(({ state, session, body }) => {
    const learning = world(state);
    if (!is_record(body) || session.account.role !== "assistant") return refuse(403, "只有助教可以发送指导。");
    const followup = learning.followups.find((entry) => entry.id === body.followupId);
    if (!followup) return refuse(404, "没有找到这条问题。");
    const latest = learning.guidance
      .filter((entry) => entry.followup_id === followup.id)
      .reduce((most, entry) => Math.max(most, entry.version), 0);
    if (body.expectedQuestion !== followup.title || body.expectedVersion !== latest) {
      return refuse(409, "问题或已发指导已有更新，请核对后再发送。");
    }
    if (text(body.message).trim() === "") return refuse(400, "请填写指导内容。");
    const record = {
      id: randomUUID(),
      followup_id: followup.id,
      enrollment_id: followup.enrollment_id,
      version: latest + 1,
      question: followup.title,
      message: body.message,
      lesson_id: text(body.lessonId),
      created: state.now(),
    };
    learning.guidance.push(record);
    return json(200, { version: record.version });
  }),

  "GET /api/learning-inbox": signed_in(({ state, session }) => {
    const learning = world(state);
    const enrollments = learning.enrollments.filter((enrollment) => enrollment.account_id === session.account.id);
    const course = (id) => enrollments.find((enrollment) => enrollment.id === id)?.title ?? "";
    const mine = (entry) => enrollments.some((enrollment) => enrollment.id === entry.enrollment_id);
    return json(200, {
      sessions: learning.sessions
        .filter((entry) => mine(entry) && OPEN.has(entry.status))
        .map(({ id, enrollment_id, starts, duration, status, topic }) => ({
          id,
          enrollment_id,
          course: course(enrollment_id),
          starts,
          duration,
          status,
          topic,
        })),
      guidance: learning.guidance.filter(mine).map(({ id, enrollment_id, followup_id, created, question }) => ({
        id,
        enrollment_id,
        followup_id,
        course: course(enrollment_id),
        created,
        question,
      })),
    });
  }),

  "POST /api/coaching-session": signed_in(({ state, session, body }) =>
    once_per_request(state, body, () => {
      const learning = world(state);
      const { account } = session;
      const enrollment = is_record(body) && own_enrollment(learning, account, body.enrollmentId);
      if (!enrollment) return refuse(400, "辅导请求无效");
      if (typeof body.id === "string") return coaching_change(learning, state, account, body, enrollment);
      if (account.role !== "assistant") return refuse(403, "只有助教可以提出辅导安排。");
      const duration = body.duration;
      if (
        text(body.topic).trim() === "" ||
        text(body.method).trim() === "" ||
        !Number.isFinite(body.starts) ||
        !Number.isInteger(duration) ||
        duration < 15 ||
        duration > 180
      ) {
        return refuse(400, "请完整填写辅导安排。");
      }
      const created = {
        id: randomUUID(),
        enrollment_id: enrollment.id,
        status: "proposed",
        topic: body.topic,
        starts: body.starts,
        duration,
        method: body.method,
        note: "",
        version: 1,
      };
      learning.sessions.push(created);
      learning.events.push({
        id: randomUUID(),
        enrollment_id: enrollment.id,
        session_id: created.id,
        created: state.now(),
        actor_role: "assistant",
        status: "proposed",
        note: "",
      });
      return json(200, created);
    }),
  ),
};
