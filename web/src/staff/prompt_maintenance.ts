// Prompt maintenance: the replies of the maintenance actions, checked where they enter; the labels
// of events and test states; what each control allows in which state; the size limit of a body.
import { RequestError } from "../native/request_error";
import { is_number, is_record } from "../native/reply_guards";

export const PROMPT_BODY_LIMIT_BYTES = 64_000;
export const TEXT_BODY_TOO_LARGE = "正文超过64KB，请保留原文并联系开发处理，不要删减规则。";

export interface PromptVersionEntry {
  id: string;
  version: number;
  created: unknown;
  author_name?: string;
}

export interface PromptEventEntry {
  id: string;
  action: string;
  version: number;
  actor_name?: string;
  created: unknown;
}

export interface PromptOverview {
  publishedVersion: number | null;
  latestVersion: number;
  versions: PromptVersionEntry[];
  nextVersionsBefore?: unknown;
  events: PromptEventEntry[];
  nextEventsBefore?: unknown;
  generation: unknown;
}

export interface TestSample {
  id: string;
  created: unknown;
  status: string;
  input: Record<string, unknown>;
}

export interface TestEntry {
  reference: string;
  version: number;
  created: unknown;
  status: string;
}

export interface TestResult {
  status: string;
  result?: string;
}

const TEXT_REPLY_INVALID = "服务返回的维护资料格式无效，请重新读取版本列表。";

function refused(): RequestError {
  return new RequestError(TEXT_REPLY_INVALID, { retryable: false, outcomeUnknown: false });
}

const optional_text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);
const present = (value: unknown): unknown => (value === null ? undefined : value);

function fields(reply: unknown): Record<string, unknown> {
  if (!is_record(reply)) throw refused();
  return reply;
}

function entries<T>(value: unknown, read: (entry: Record<string, unknown>) => T | null): T[] {
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value)) throw refused();
  return value.flatMap((entry) => {
    const read_entry = is_record(entry) ? read(entry) : null;
    return read_entry === null ? [] : [read_entry];
  });
}

const read_version = (entry: Record<string, unknown>): PromptVersionEntry | null =>
  is_number(entry.version)
    ? {
        id: String(entry.id ?? entry.version),
        version: entry.version,
        created: entry.created,
        author_name: optional_text(entry.author_name),
      }
    : null;

const read_event = (entry: Record<string, unknown>): PromptEventEntry | null =>
  entry.id !== undefined && typeof entry.action === "string"
    ? {
        id: String(entry.id),
        action: entry.action,
        version: is_number(entry.version) ? entry.version : 0,
        actor_name: optional_text(entry.actor_name),
        created: entry.created,
      }
    : null;

export function readOverview(reply: unknown): PromptOverview {
  const overview = fields(reply);
  if (!is_number(overview.latestVersion)) throw refused();
  if (overview.publishedVersion !== null && !is_number(overview.publishedVersion)) throw refused();
  return {
    publishedVersion: overview.publishedVersion,
    latestVersion: overview.latestVersion,
    versions: entries(overview.versions, read_version),
    nextVersionsBefore: present(overview.nextVersionsBefore),
    events: entries(overview.events, read_event),
    nextEventsBefore: present(overview.nextEventsBefore),
    generation: overview.generation,
  };
}

/** A further page of versions or events: only its list and cursor. */
export function readVersionsPage(reply: unknown): Pick<PromptOverview, "versions" | "nextVersionsBefore"> {
  const page = fields(reply);
  return { versions: entries(page.versions, read_version), nextVersionsBefore: present(page.nextVersionsBefore) };
}

export function readEventsPage(reply: unknown): Pick<PromptOverview, "events" | "nextEventsBefore"> {
  const page = fields(reply);
  return { events: entries(page.events, read_event), nextEventsBefore: present(page.nextEventsBefore) };
}

export function readVersionText(reply: unknown): { version: number; text: string } {
  const read = fields(reply);
  if (!is_number(read.version) || typeof read.text !== "string") throw refused();
  return { version: read.version, text: read.text };
}

export function readSaveReply(reply: unknown): { version: number; overview: PromptOverview } {
  const saved = fields(reply);
  if (!is_number(saved.version)) throw refused();
  return { version: saved.version, overview: readOverview(saved.overview) };
}

/** Whether this account holds the maintenance right; anything but a plain yes is a no. */
export function readAccess(reply: unknown): boolean {
  return is_record(reply) && reply.available === true;
}

/** The shown overview with a further page of versions after its own. */
export function withOlderVersions(
  shown: PromptOverview | null,
  page: Pick<PromptOverview, "versions" | "nextVersionsBefore">,
): PromptOverview | null {
  return (
    shown && { ...shown, versions: [...shown.versions, ...page.versions], nextVersionsBefore: page.nextVersionsBefore }
  );
}

export function withOlderEvents(
  shown: PromptOverview | null,
  page: Pick<PromptOverview, "events" | "nextEventsBefore">,
): PromptOverview | null {
  return shown && { ...shown, events: [...shown.events, ...page.events], nextEventsBefore: page.nextEventsBefore };
}

export function readPublishReply(reply: unknown): PromptOverview {
  return readOverview(fields(reply).overview);
}

export function readTestSamples(reply: unknown): TestSample[] {
  if (!Array.isArray(reply)) throw refused();
  return entries(reply, (entry) =>
    typeof entry.id === "string"
      ? {
          id: entry.id,
          created: entry.created,
          status: typeof entry.status === "string" ? entry.status : "",
          input: is_record(entry.input) ? entry.input : {},
        }
      : null,
  );
}

export function readTestEntries(reply: unknown): TestEntry[] {
  if (!Array.isArray(reply)) throw refused();
  return entries(reply, (entry) =>
    typeof entry.reference === "string"
      ? {
          reference: entry.reference,
          version: Number(entry.version),
          created: entry.created,
          status: typeof entry.status === "string" ? entry.status : "",
        }
      : null,
  );
}

export function readTestSubmitted(reply: unknown): { reference: string; version: number } {
  const submitted = fields(reply);
  if (typeof submitted.reference !== "string" || !is_number(submitted.version)) throw refused();
  return { reference: submitted.reference, version: submitted.version };
}

export function readTestResult(reply: unknown): TestResult {
  const result = fields(reply);
  if (typeof result.status !== "string") throw refused();
  return { status: result.status, result: optional_text(result.result) };
}

const EVENT_LABELS: Readonly<Record<string, string>> = {
  save: "保存",
  publish: "发布",
  rollback: "回退",
  "import-existing": "导入已有版本",
};

/** An unknown action word is shown as it is. */
export function eventLabel(action: string): string {
  return Object.hasOwn(EVENT_LABELS, action) ? EVENT_LABELS[action] : action;
}

export function sampleStatusLabel(status: string): string {
  if (status === "failed") return "未完成";
  return status === "completed" ? "已完成" : "处理中";
}

export function testStatusLabel(status: string): string {
  if (status === "completed") return "生成完成";
  return status === "failed" || status === "cancelled" ? "未完成" : "处理中";
}

export function testResultLine(status: string): string {
  if (status === "completed") return "生成已保存，请核对内容质量。";
  return status === "failed" || status === "cancelled"
    ? "本次未完成，预留软件积分已释放。"
    : "正在处理，稍后刷新结果。";
}

const TIME = new Intl.DateTimeFormat("zh-CN", {
  year: "numeric",
  month: "numeric",
  day: "numeric",
  hour: "numeric",
  minute: "numeric",
  second: "numeric",
  hourCycle: "h23",
});

export function maintenanceTime(time: unknown): string {
  return is_number(time) ? TIME.format(time) : "时间未记录";
}

export function isBodyTooLarge(body: string): boolean {
  return new TextEncoder().encode(body).length > PROMPT_BODY_LIMIT_BYTES;
}

/** What the panel's state allows; every control is also off while a request runs. */
export interface PromptState {
  busy: boolean;
  hasPassword: boolean;
  /** The open version: 0 is a first version not yet saved. */
  openVersion: number;
  publishedVersion: number | null;
  body: string;
  bodySaved: boolean;
}

export interface PromptActions {
  readVersion: boolean;
  save: boolean;
  publish: boolean;
}

export function promptActions(state: PromptState): PromptActions {
  const { busy, hasPassword, openVersion, publishedVersion, body, bodySaved } = state;
  return {
    readVersion: !busy && hasPassword,
    save: !busy && hasPassword && body.trim() !== "",
    publish: !busy && openVersion > 0 && openVersion !== publishedVersion && bodySaved,
  };
}

export interface TestState {
  busy: boolean;
  hasPassword: boolean;
  confirmed: boolean;
  /** A submission whose outcome is not confirmed; it is re-sent as it is. */
  pending: boolean;
  sampleChosen: boolean;
  bodySaved: boolean;
  openVersion: number;
}

export function canSubmitTest(state: TestState): boolean {
  const { busy, hasPassword, confirmed, pending, sampleChosen, bodySaved, openVersion } = state;
  if (busy || !hasPassword || !confirmed) return false;
  return pending || (sampleChosen && bodySaved && openVersion >= 1);
}
