// Results: one task read (GET /api/task), cancellation, at most one retry per failed task, the
// family of a result, the history with search, status filter and pages, the inputs of another
// topic batch, filing a result under a course, and the text and Word exports. Each read moves a
// task along its steps (task_progress.js).
import { randomUUID } from "node:crypto";
import { has_current_consent, is_record, json, refuse, signed_in } from "../contract.js";
import { find_task, read_task, shown, tasks_of } from "../task_progress.js";

const HISTORY_PAGE_SIZE = 10;
const VERSION_PAGE_SIZE = 5;
const IN_PROGRESS = new Set(["queued", "running", "checking"]);
const FINAL_FOR_RETRY = new Set(["failed", "cancelled"]);
const EXPORT_TYPES = {
  txt: "text/plain; charset=utf-8",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
};
const TASK_NOT_FOUND = () => refuse(404, "没有找到这项任务。", "TASK_NOT_FOUND");

function summary(state, account, task) {
  const { result: _result, printText: _print, result_data: _data, ...fields } = read_task(state, account, task);
  return fields;
}

function matches(account, task, words) {
  if (words === "") return true;
  const names = (account.me?.modules ?? []).filter((tool) => tool.id === task.module_id).map((tool) => tool.name);
  const profiles = (account.me?.profiles ?? []).filter((p) => p.id === task.profile_id).map((p) => p.name);
  const inputs = is_record(task.input) ? Object.values(task.input) : [];
  return [task.module_id, task.result, ...names, ...profiles, ...inputs].some(
    (text) => typeof text === "string" && text.includes(words),
  );
}

function page_of(list, page_text, size) {
  const pages = Math.max(1, Math.ceil(list.length / size));
  const page = Math.min(pages, Math.max(1, Number.parseInt(page_text ?? "1", 10) || 1));
  return { total: list.length, page, pages, items: list.slice((page - 1) * size, page * size) };
}

// The record a task was made from: the revised one, or the failed one it retries.
const parent_of = (task) => task.source_id ?? task.retry_of;

function family_root(account, task) {
  let root = task;
  for (let parent = find_task(account, parent_of(root)); parent; parent = find_task(account, parent_of(root))) {
    root = parent;
  }
  return root;
}

function versions(account, task) {
  const root = family_root(account, task);
  const family = tasks_of(account)
    .filter((entry) => family_root(account, entry) === root)
    .sort((a, b) => a.created - b.created);
  const number = new Map(family.map((entry, index) => [entry.id, index + 1]));
  return family.map((entry) => ({
    id: entry.id,
    number: number.get(entry.id),
    relation: entry === root ? "original" : entry.retry_of ? "retry" : "revise",
    status: entry.status,
    created: entry.created,
    ...(parent_of(entry) ? { parent_id: parent_of(entry), parent_number: number.get(parent_of(entry)) } : {}),
  }));
}

// ---- exports: the text as it stands, and a Word document holding it paragraph by paragraph

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// A zip of stored (uncompressed) entries, enough for a Word document; dated 1980-01-01.
const DOS_DATE = 0x21;

function stored_zip(files) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, content] of files) {
    const data = Buffer.isBuffer(content) ? content : Buffer.from(content, "utf8");
    const file_name = Buffer.from(name, "utf8");
    const crc = crc32(data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6);
    local.writeUInt16LE(DOS_DATE, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(data.length, 18);
    local.writeUInt32LE(data.length, 22);
    local.writeUInt16LE(file_name.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(DOS_DATE, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(data.length, 20);
    central.writeUInt32LE(data.length, 24);
    central.writeUInt16LE(file_name.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, file_name, data);
    centrals.push(central, file_name);
    offset += local.length + file_name.length + data.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(files.length, 8);
  end.writeUInt16LE(files.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const xml_text = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// A task may carry `wordPicture` (bytes), a photo its Word document holds stored as it is: a file of
// megabytes whose bytes are as good as random.
function word_document(text, picture) {
  const paragraphs = text
    .split("\n")
    .map((line) => `<w:p><w:r><w:t xml:space="preserve">${xml_text(line)}</w:t></w:r></w:p>`)
    .join("");
  return stored_zip([
    [
      "[Content_Types].xml",
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>',
    ],
    [
      "_rels/.rels",
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
    ],
    [
      "word/document.xml",
      `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${paragraphs}</w:body></w:document>`,
    ],
    ...(picture ? [["word/media/image1.png", picture]] : []),
  ]);
}

/** The bytes the service exports for a completed task in `format` ("txt" or "docx"). */
export function export_file(task, format) {
  const text = typeof task.result === "string" ? task.result : "";
  return format === "docx" ? word_document(text, task.wordPicture) : Buffer.from(text, "utf8");
}

export const routes = {
  "GET /api/task": signed_in(({ state, session, query }) => {
    const task = find_task(session.account, query.get("id"));
    return task ? json(200, read_task(state, session.account, task)) : TASK_NOT_FOUND();
  }),

  // No request identifier: the page never repeats a cancellation by itself. A task that already
  // ended keeps its outcome.
  "POST /api/tasks/cancel": signed_in(({ session, body }) => {
    const task = is_record(body) ? find_task(session.account, body.id) : undefined;
    if (!task) return TASK_NOT_FOUND();
    if (IN_PROGRESS.has(task.status)) {
      task.status = "cancelled";
      delete task.advance;
    }
    return json(200, { ok: true, status: task.status });
  }),

  // One retry per failed task: asking again answers the retry already made.
  "POST /api/tasks/retry": signed_in(({ state, session, body }) => {
    const { account } = session;
    const task = is_record(body) ? find_task(account, body.id) : undefined;
    if (!task) return TASK_NOT_FOUND();
    const existing = is_record(task.retry) ? find_task(account, task.retry.id) : undefined;
    if (existing) return json(200, shown(existing));
    if (!FINAL_FOR_RETRY.has(task.status)) return refuse(409, "只有未完成的任务可以重新生成。", "TASK_NOT_RETRYABLE");
    if (!has_current_consent(account)) {
      return refuse(403, "请先阅读并明确同意当前 AI 使用说明。", "AI_CONSENT_REQUIRED");
    }
    const retry = {
      id: randomUUID(),
      module_id: task.module_id,
      profile_id: task.profile_id,
      kind: task.kind,
      status: "queued",
      input: task.input ?? {},
      created: state.now(),
      retry_of: task.id,
      ...(task.enrollment_id ? { enrollment_id: task.enrollment_id } : {}),
    };
    task.retry = { id: retry.id, status: retry.status };
    account.tasks = [retry, ...tasks_of(account)];
    return json(200, retry);
  }),

  "GET /api/task-versions": signed_in(({ session, query }) => {
    const task = find_task(session.account, query.get("id"));
    if (!task) return TASK_NOT_FOUND();
    return json(200, page_of(versions(session.account, task), query.get("page"), VERSION_PAGE_SIZE));
  }),

  "GET /api/history": signed_in(({ state, session, query }) => {
    const { account } = session;
    const words = (query.get("query") ?? "").trim();
    const status = query.get("status") ?? "all";
    const found = tasks_of(account).filter(
      (task) => (status === "all" || task.status === status) && matches(account, task, words),
    );
    const reply = page_of(found, query.get("page"), HISTORY_PAGE_SIZE);
    return json(200, { ...reply, items: reply.items.map((task) => summary(state, account, task)) });
  }),

  "GET /api/topic-batch-input": signed_in(({ session, query }) => {
    const task = find_task(session.account, query.get("id"));
    if (!task || task.module_id !== "P07") return TASK_NOT_FOUND();
    return json(200, { input: is_record(task.input) ? task.input : {} });
  }),

  "POST /api/archive": signed_in(({ state, session, body }) => {
    const { account } = session;
    if (!is_record(body) || body.chapter !== "工具成果") return refuse(400, "归档请求无效");
    const task = find_task(account, body.taskId);
    if (!task) return TASK_NOT_FOUND();
    const enrollment = (state.learning?.enrollments ?? []).find(
      (entry) => entry.id === body.enrollmentId && entry.account_id === account.id,
    );
    if (!enrollment) return refuse(404, "没有找到这次课程报名。", "ENROLLMENT_NOT_FOUND");
    if (task.status !== "completed") return refuse(409, "成果尚未完成，暂不能归档。");
    const { id, title, starts, display_marker } = enrollment;
    task.archivedCourses = [
      ...(task.archivedCourses ?? []).filter((c) => c.id !== id),
      { id, title, starts, display_marker },
    ];
    return json(200, { ok: true });
  }),

  "GET /api/export": signed_in(({ session, query }) => {
    const format = query.get("format");
    if (!Object.hasOwn(EXPORT_TYPES, format ?? "")) return refuse(400, "导出参数无效");
    const task = find_task(session.account, query.get("id"));
    if (!task) return TASK_NOT_FOUND();
    if (task.status !== "completed") return refuse(409, "成果尚未完成，暂不能导出。", "TASK_NOT_COMPLETED");
    return {
      status: 200,
      body: export_file(task, format),
      headers: {
        "Content-Type": EXPORT_TYPES[format],
        "Content-Disposition": `attachment; filename="export.${format}"`,
      },
    };
  }),
};
