// The conversation records as the page reads them, checked where they enter: a reply that is not
// the record's shape fails with one message; inner fields are read leniently.
import type { BusinessProfile } from "../workflow/catalogue/business_profile";
import { list_value as list, record_value as record, text_value as text } from "../workflow/fields/values";
import { TEXT_BAD_REPLY } from "../workflow/api/records";
import { is_record } from "../native/reply_guards";

export interface ConversationSummary {
  id: string;
  title: string;
  updated: unknown;
}

export interface QuestionOption {
  value: string;
  label: string;
  sourceTaskId?: unknown;
  variant?: unknown;
  expectedVersion?: unknown;
}

export interface QuestionConstraints {
  required?: boolean;
  min?: number;
  max?: number;
  step?: number;
  maxLength?: number;
}

export interface DecisionQuestion {
  key: string;
  label: string;
  kind: string;
  help?: string;
  options?: QuestionOption[];
  constraints?: QuestionConstraints;
}

export interface PreparedSource {
  key: string;
  sourceTaskId: string;
  sourceItemId?: string;
  content: string;
}

export interface PreparedTask {
  toolId: string;
  mode: string;
  ready: boolean;
  input: Record<string, unknown>;
  parameters: Record<string, unknown>;
  usage?: { label: string; policyKey: string; remaining: number | null };
  sourceMessageIds: unknown[];
  selectedSources: PreparedSource[];
  profileDraft?: BusinessProfile;
  profileVersion?: number;
  sourceTaskId?: string;
  returnTo?: unknown;
}

export interface ConversationDecision {
  status: string;
  toolId: string;
  suggestedMode: string;
  candidates: string[];
  reason: string;
  missingFields: string[];
  sourceTaskId?: string;
  sourceMessageIds?: unknown[];
  question?: DecisionQuestion;
  prepared?: PreparedTask;
  preparedParameters?: Record<string, unknown>;
}

export interface ConversationMessage {
  id: string;
  role: string;
  text: string;
  decision?: ConversationDecision;
}

export interface ConversationTask {
  taskId: string;
  workflowId: string;
  toolId: string;
  status: string;
  sourceMessageId?: string;
}

export interface ConversationDetail {
  id: string;
  title: string;
  profileId: string;
  platformAccountId: string;
  messages: ConversationMessage[];
  tasks: ConversationTask[];
}

export interface ExecuteResult {
  status: string;
  reason: string;
  missingFields: string[];
}

const texts = (value: unknown) => list(value).map(text);
const finite = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : undefined);
const optional_text = (value: unknown) => (typeof value === "string" && value !== "" ? value : undefined);

function fields_of(value: unknown): Record<string, unknown> {
  if (!is_record(value)) throw new Error(TEXT_BAD_REPLY);
  return value;
}

export function read_summaries(reply: unknown): ConversationSummary[] {
  if (!Array.isArray(reply)) throw new Error(TEXT_BAD_REPLY);
  return reply.flatMap((entry) =>
    is_record(entry) && typeof entry.id === "string" && entry.id !== ""
      ? [{ id: entry.id, title: text(entry.title), updated: entry.updated }]
      : [],
  );
}

export function read_created(reply: unknown): string {
  const fields = fields_of(reply);
  if (typeof fields.id !== "string" || fields.id === "") throw new Error(TEXT_BAD_REPLY);
  return fields.id;
}

function read_option(value: unknown): QuestionOption[] {
  if (!is_record(value)) return [];
  const { value: option, label, ...rest } = value;
  return [{ ...rest, value: text(option), label: text(label) }];
}

function read_constraints(value: unknown): QuestionConstraints | undefined {
  if (!is_record(value)) return undefined;
  const constraints: QuestionConstraints = {};
  if (typeof value.required === "boolean") constraints.required = value.required;
  for (const key of ["min", "max", "step", "maxLength"] as const) {
    const number = finite(value[key]);
    if (number !== undefined) constraints[key] = number;
  }
  return constraints;
}

function read_question(value: unknown): DecisionQuestion | undefined {
  if (!is_record(value) || typeof value.key !== "string") return undefined;
  const constraints = read_constraints(value.constraints);
  return {
    key: value.key,
    label: text(value.label),
    kind: text(value.kind),
    ...(optional_text(value.help) ? { help: value.help as string } : {}),
    ...(Array.isArray(value.options) ? { options: value.options.flatMap(read_option) } : {}),
    ...(constraints ? { constraints } : {}),
  };
}

function read_profile(value: unknown): BusinessProfile | undefined {
  if (!is_record(value)) return undefined;
  const profile: Record<string, string> = {};
  for (const [key, entry] of Object.entries(value)) if (typeof entry === "string") profile[key] = entry;
  return profile as BusinessProfile;
}

function read_prepared(value: unknown): PreparedTask | undefined {
  if (!is_record(value)) return undefined;
  const usage = is_record(value.usage) ? value.usage : undefined;
  const draft = read_profile(value.profileDraft);
  return {
    toolId: text(value.toolId),
    mode: text(value.mode),
    ready: value.ready === true,
    input: record(value.input),
    parameters: record(value.parameters),
    ...(usage
      ? {
          usage: {
            label: text(usage.label),
            policyKey: text(usage.policyKey),
            remaining: finite(usage.remaining) ?? null,
          },
        }
      : {}),
    sourceMessageIds: list(value.sourceMessageIds),
    selectedSources: list(value.selectedSources).map((entry) => {
      const source = record(entry);
      return {
        key: text(source.key),
        sourceTaskId: text(source.sourceTaskId),
        ...(optional_text(source.sourceItemId) ? { sourceItemId: source.sourceItemId as string } : {}),
        content: text(source.content),
      };
    }),
    ...(draft ? { profileDraft: draft } : {}),
    ...(finite(value.profileVersion) !== undefined ? { profileVersion: value.profileVersion as number } : {}),
    ...(optional_text(value.sourceTaskId) ? { sourceTaskId: value.sourceTaskId as string } : {}),
    ...(value.returnTo !== undefined && value.returnTo !== null ? { returnTo: value.returnTo } : {}),
  };
}

function read_decision(value: unknown): ConversationDecision | undefined {
  if (!is_record(value)) return undefined;
  const question = read_question(value.question);
  const prepared = read_prepared(value.prepared);
  return {
    status: text(value.status),
    toolId: text(value.toolId),
    suggestedMode: text(value.suggestedMode),
    candidates: texts(value.candidates).filter((id) => id !== ""),
    reason: text(value.reason),
    missingFields: texts(value.missingFields),
    ...(optional_text(value.sourceTaskId) ? { sourceTaskId: value.sourceTaskId as string } : {}),
    ...(Array.isArray(value.sourceMessageIds) ? { sourceMessageIds: value.sourceMessageIds } : {}),
    ...(question ? { question } : {}),
    ...(prepared ? { prepared } : {}),
    ...(is_record(value.preparedParameters) ? { preparedParameters: value.preparedParameters } : {}),
  };
}

export function read_detail(reply: unknown): ConversationDetail {
  const fields = fields_of(reply);
  if (typeof fields.id !== "string" || fields.id === "") throw new Error(TEXT_BAD_REPLY);
  return {
    id: fields.id,
    title: text(fields.title),
    profileId: text(fields.profileId),
    platformAccountId: text(fields.platformAccountId),
    messages: list(fields.messages).flatMap((entry) => {
      if (!is_record(entry) || typeof entry.id !== "string") return [];
      const decision = read_decision(entry.decision);
      return [{ id: entry.id, role: text(entry.role), text: text(entry.text), ...(decision ? { decision } : {}) }];
    }),
    tasks: list(fields.tasks).flatMap((entry) => {
      if (!is_record(entry)) return [];
      return [
        {
          taskId: text(entry.taskId),
          workflowId: text(entry.workflowId),
          toolId: text(entry.toolId),
          status: text(entry.status),
          ...(optional_text(entry.sourceMessageId) ? { sourceMessageId: entry.sourceMessageId as string } : {}),
        },
      ];
    }),
  };
}

export function read_execute_result(reply: unknown): ExecuteResult {
  const fields = fields_of(reply);
  if (fields.status !== "created" && fields.status !== "needs_input") throw new Error(TEXT_BAD_REPLY);
  return { status: fields.status, reason: text(fields.reason), missingFields: texts(fields.missingFields) };
}

/** The latest user message of a detail, if any. */
export function latest_user_message(detail: ConversationDetail | null | undefined): ConversationMessage | undefined {
  return detail?.messages.findLast((message) => message.role === "user");
}
