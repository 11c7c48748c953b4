// The checks a capability's values pass before a task starts, and the `input` / `parameters`
// pair they become. Every rule stops the whole check with its one message.
import { capability_fields, BaseDeliveryItems, type FieldSpec } from "../fields/metadata";
import {
  list_value,
  MetricTable,
  record_value,
  text_value,
  type FormValues,
  type MatrixAccountMaterial,
} from "../fields/values";

/** A value rule that failed; its message is shown to the member as it is. */
export class FormRuleError extends Error {
  override name = "FormRuleError";
}

const fail = (message: string): never => {
  throw new FormRuleError(message);
};

export interface SourceEntry {
  field: string;
  kind: "text";
  sourceType: "manual";
  content: string;
  description: string;
  period: string;
  unit: string;
  limitations: string;
}

export interface MetricActual {
  value: number;
  unit: "ratio" | "人" | "次";
  period: string;
  source: string;
  conversionBasis?: string;
}

export interface MetricEntry {
  actual: MetricActual | null;
  target: null;
}

export interface CapabilityInput {
  input: Record<string, unknown>;
  parameters: Record<string, unknown>;
}

export const SOURCE_MAX_LENGTH = 30_000;
const NUMBER_MESSAGE = "请输入真实的非负数，未知项留空。";
const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

const is_empty = (value: unknown) => value === undefined || value === null || value === "";

/** A number, or undefined when the value is left unknown (absent, null or the empty text). */
export function parse_non_negative(value: unknown): number | undefined {
  if (is_empty(value)) return undefined;
  let number = Number.NaN;
  if (typeof value === "number") number = value;
  else if (typeof value === "string" && DECIMAL.test(value.trim())) number = Number(value.trim());
  if (!Number.isFinite(number) || number < 0) fail(NUMBER_MESSAGE);
  return number;
}

/** The eight operating metrics in the form the service reads, in table order. */
export function build_metrics_value(value: unknown): MetricEntry[] {
  const metrics = record_value(value);
  const actual = record_value(metrics.actual);
  return MetricTable.map((row) => {
    const number = parse_non_negative(actual[row.key]);
    const share = row.unit === "%";
    if (share && number !== undefined && number > 100) fail("占比不能超过 100%。");
    if (number === undefined) return { actual: null, target: null };
    const entry: MetricActual = {
      value: share ? number / 100 : number,
      unit: row.unit === "%" ? "ratio" : row.unit,
      period: text_value(metrics.period),
      source: text_value(metrics.source),
    };
    if (row.key === "conversionCount" || row.key === "conversionRate") {
      entry.conversionBasis = text_value(metrics.conversionBasis);
    }
    return { actual: entry, target: null };
  });
}

const MATRIX_PARTS = [
  { key: "name", wording: "名称", longest: 200, required: true },
  { key: "role", wording: "内容分工", longest: 2000, required: true },
  { key: "audience", wording: "目标受众", longest: 2000, required: true },
  { key: "publicAccountRef", wording: "主页或公开标识", longest: 300, required: false },
  { key: "accountType", wording: "账号类型", longest: 100, required: false },
] as const;

const MATRIX_KEYS = new Set<string>(MATRIX_PARTS.map((part) => part.key));

function is_plain_object(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && Object.getPrototypeOf(value) === Object.prototype;
}

function check_matrix_account(entry: unknown, n: number): MatrixAccountMaterial {
  if (!is_plain_object(entry) || Object.keys(entry).some((key) => !MATRIX_KEYS.has(key))) {
    fail("账号资料格式已变化，请重新填写本次账号资料。");
  }
  const account = entry as Record<string, unknown>;
  const texts: Record<string, string> = {};
  for (const part of MATRIX_PARTS) {
    const raw = !part.required && account[part.key] === undefined ? "" : account[part.key];
    if (typeof raw !== "string") fail(`请填写账号 ${n} 的${part.wording}。`);
    const text = (raw as string).trim();
    if ((part.required && text === "") || text.length > part.longest) {
      fail(
        part.required
          ? `账号 ${n} 的${part.wording}须填写，且不能超过 ${part.longest} 字。`
          : `账号 ${n} 的${part.wording}不能超过 ${part.longest} 字。`,
      );
    }
    texts[part.key] = text;
  }
  const accepted: MatrixAccountMaterial = { name: texts.name, role: texts.role, audience: texts.audience };
  if (texts.publicAccountRef !== "") accepted.publicAccountRef = texts.publicAccountRef;
  if (texts.accountType !== "") accepted.accountType = texts.accountType;
  return accepted;
}

/** Accounts described by hand: 1 to 5 well-formed entries with distinct names and references. */
export function check_matrix_accounts(list: unknown): MatrixAccountMaterial[] {
  if (!Array.isArray(list) || list.length < 1 || list.length > 5) fail("请填写 1—5 个当前平台的账号资料。");
  const accepted = (list as unknown[]).map((entry, index) => check_matrix_account(entry, index + 1));
  const names = new Set<string>();
  const refs = new Set<string>();
  for (const account of accepted) {
    const name = account.name.normalize("NFKC").toLowerCase();
    if (names.has(name)) fail("账号名称重复，请用可区分的名称填写。");
    names.add(name);
    if (account.publicAccountRef === undefined) continue;
    const ref = account.publicAccountRef.normalize("NFKC");
    if (refs.has(ref)) fail("账号主页或公开标识重复，请核对。");
    refs.add(ref);
  }
  return accepted;
}

function source_entry(field: FieldSpec, value: unknown): SourceEntry | undefined {
  const material = record_value(value);
  const content = text_value(material.content);
  if (content.trim() === "") {
    if (field.required) fail(`请补充${field.label}的真实正文。`);
    return undefined;
  }
  if (content.length > SOURCE_MAX_LENGTH) fail(`每份${field.label}最多 30000 字，请保留当前任务必要部分。`);
  return {
    field: field.key,
    kind: "text",
    sourceType: "manual",
    content,
    description: text_value(material.description),
    period: text_value(material.period),
    unit: text_value(material.unit),
    limitations: text_value(material.limitations),
  };
}

function ratio_value(value: unknown): number[] | undefined {
  const list = list_value(value);
  const blank = (element: unknown) => element === "" || element === null;
  if (list.every(blank)) return undefined;
  if (list.length !== 3 || list.some(blank)) fail("请完整填写三类比例，或全部留空以沿用定位。");
  const numbers = list.map((element) => parse_non_negative(element) as number);
  if (!numbers.some((number) => number > 0)) fail("三类比例不能全部为零。");
  return numbers;
}

function number_value(field: FieldSpec, value: unknown): number | undefined {
  const number = parse_non_negative(value);
  if (number === undefined) return undefined;
  if ((field.min !== undefined && number < field.min) || (field.step === 1 && !Number.isInteger(number))) {
    fail(`请核对${field.label}的有效数量。`);
  }
  return number;
}

// The form a field's value is sent in; undefined leaves the field out.
function sent_value(field: FieldSpec, value: unknown): unknown {
  if (field.kind === "metrics") return build_metrics_value(value);
  if (field.kind === "number") return number_value(field, value);
  if (field.key === "durations") return list_value(value).map(Number);
  if (field.key === "duration") return Number(value);
  if (field.kind === "ratio") return ratio_value(value);
  if (field.kind === "dates") {
    const dates = list_value(value)
      .map(text_value)
      .filter((date) => date !== "");
    return dates.length > 0 ? dates : undefined;
  }
  return value;
}

const is_blank = (value: unknown) => (Array.isArray(value) ? value.length === 0 : text_value(value).trim() === "");

/** The `input` and `parameters` of a new task of this capability, or the first rule that fails. */
export function build_capability_input(tool_id: string, values: FormValues, cost_billing = false): CapabilityInput {
  const input: Record<string, unknown> = {};
  const parameters: Record<string, unknown> = {};
  const sources: SourceEntry[] = [];
  const stored = new Set<string>();
  const fields = capability_fields(tool_id);

  for (const field of fields) {
    const value = values[field.key];
    if (field.kind === "server") continue;
    if (cost_billing && tool_id === "V03" && field.kind === "matrix") {
      input.matrixAccountMaterials = check_matrix_accounts(value);
      continue;
    }
    if (is_empty(value)) {
      if (field.kind === "sources" && field.required) fail(`请补充${field.label}的真实正文。`);
      continue;
    }
    if (field.kind === "sources") {
      const entry = source_entry(field, value);
      if (entry) sources.push(entry);
      continue;
    }
    const sent = sent_value(field, value);
    if (sent === undefined) continue;
    if (field.required && is_blank(sent)) fail(`请填写${field.label}。`);
    (field.parameter ? parameters : input)[field.key] = sent;
    stored.add(field.key);
  }

  const missing = fields.find(
    (field) => field.required && field.kind !== "server" && field.kind !== "sources" && !stored.has(field.key),
  );
  if (missing) fail(`请填写${missing.label}。`);

  const checklist = parameters.deliveryChecklist;
  if (tool_id === "M04-06" && checklist !== undefined) {
    const held = list_value(checklist).map(text_value);
    if (!BaseDeliveryItems.every((item) => held.includes(item))) fail("周更基础交付内容须完整保留。");
  }
  if (Array.isArray(parameters.dates) && parameters.frequency !== undefined) {
    if (parameters.dates.length !== parameters.frequency) {
      fail("发布日期数量应与本周发布次数一致；也可以清空日期，先生成建议日序。");
    }
  }
  if (sources.length > 0) input.sources = sources;
  return { input, parameters };
}

export interface DraftScope {
  profileId: string;
  platformAccountId: string;
}

/** The key of one form's draft and of its creations whose outcome is not yet known. */
export function form_draft_key(
  account_key: string,
  scope: DraftScope,
  capability_id: string,
  mode: string,
  source_task_id?: string | null,
): string {
  return JSON.stringify([
    account_key,
    scope.profileId,
    scope.platformAccountId,
    capability_id,
    mode,
    source_task_id ?? "",
  ]);
}
