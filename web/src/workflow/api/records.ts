// The records of the guided workflow service as the screens read them, checked where they
// enter: a reply that is not the record's shape fails with one message instead of reaching a
// screen half-formed. Inner fields are read leniently (a missing list is an empty list).
import type { BusinessProfile } from "../catalogue/business_profile";
import type { CapabilityAccess } from "../catalogue/capabilities";
import { list_value as list, record_value as record, text_value } from "../fields/values";
import { is_record } from "../../native/reply_guards";

export interface WorkflowScope {
  profileId: string;
  platformAccountId: string;
  profileName: string;
  platform: string;
  profile: BusinessProfile;
  confirmedProfileFields: string[];
  profileVersion: number;
  positioningVersion: number;
  canEditProfile: boolean;
  canActivatePositioning: boolean;
}

export interface ScopeRef {
  profileId: string;
  platformAccountId: string;
}

export interface Balances {
  trialRemaining?: number;
  workflowRemaining?: number;
  serviceRemaining: Record<string, number | undefined>;
}

export interface CatalogSnapshot {
  scopes: WorkflowScope[];
  selectedScope?: ScopeRef;
  tools: CapabilityAccess[];
  billingBasis: string;
  balances: Balances;
  businessProfile?: { version: number };
  library: boolean;
}

export interface EvidenceNote {
  quote: string;
  note: string;
}

export interface StepOutput {
  title: string;
  status: string;
  bodyMarkdown: string;
  missingFields: string[];
  reviewNotes: string[];
  evidenceNotes: EvidenceNote[];
  nextActions: Array<{ label: string }>;
  data: Record<string, unknown>;
}

export interface WorkflowStep {
  taskId: string;
  toolId: string;
  stepKey: string;
  status: string;
  output?: StepOutput;
  result: string;
  error?: string;
  generationOrigin?: unknown;
}

export interface ReviewConfirmation {
  taskId: string;
  reviewToken: string;
  notes: string[];
}

export interface ReviewConfirmationRecord {
  taskId: string;
  reviewToken: string;
  confirmedAt: unknown;
  noteIndexes: number[];
}

export interface Settlement {
  kind?: string;
  state?: string;
  units?: number;
}

export interface WorkflowRecord {
  id: string;
  version: number;
  expectedVersion: number;
  state: string;
  mode: string;
  billingBasis?: string;
  settlement?: Settlement;
  profileId: string;
  platformAccountId: string;
  profileVersion?: number;
  targetPlatform?: string;
  steps: WorkflowStep[];
  allowedActions: string[];
  selectedTopicId: string | null;
  selectedCopyVersionId: string | null;
  deliveryChecklist: string[];
  missingFields: string[];
  reviewConfirmation?: ReviewConfirmation;
  reviewConfirmations: ReviewConfirmationRecord[];
}

/** A generation task as the guided screens read it. */
export interface GuidedTaskRecord {
  id: string;
  kind?: string;
  profile_id?: string;
  module_id?: string;
  status?: string;
  created?: unknown;
  r1?: { workflowId: string; toolId: string; state: string };
  [field: string]: unknown;
}

export const TEXT_BAD_REPLY = "服务返回的数据格式无效，请稍后重试。";

type Fields = Record<string, unknown>;

function fields_of(value: unknown): Fields {
  if (!is_record(value)) throw new Error(TEXT_BAD_REPLY);
  return value;
}

const text = text_value;
const number = (value: unknown): number | undefined =>
  typeof value === "number" && Number.isFinite(value) ? value : undefined;
const texts = (value: unknown): string[] => list(value).map(text);

function profile_of(value: unknown): BusinessProfile {
  const profile: Fields = {};
  for (const [key, entry] of Object.entries(record(value))) if (typeof entry === "string") profile[key] = entry;
  return profile as BusinessProfile;
}

function scope_ref(value: unknown): ScopeRef | undefined {
  if (!is_record(value)) return undefined;
  return { profileId: text(value.profileId), platformAccountId: text(value.platformAccountId) };
}

/** A store profile and platform account, the reply of a profile save and a positioning activation. */
export function read_scope(reply: unknown): WorkflowScope {
  const fields = fields_of(reply);
  if (typeof fields.profileId !== "string" || typeof fields.platformAccountId !== "string") {
    throw new Error(TEXT_BAD_REPLY);
  }
  return {
    profileId: fields.profileId,
    platformAccountId: fields.platformAccountId,
    profileName: text(fields.profileName),
    platform: text(fields.platform),
    profile: profile_of(fields.profile),
    confirmedProfileFields: texts(fields.confirmedProfileFields),
    profileVersion: number(fields.profileVersion) ?? 0,
    positioningVersion: number(fields.positioningVersion) ?? 0,
    canEditProfile: fields.canEditProfile === true,
    canActivatePositioning: fields.canActivatePositioning === true,
  };
}

function read_access(value: unknown): CapabilityAccess | undefined {
  if (!is_record(value) || typeof value.id !== "string") return undefined;
  return {
    id: value.id,
    allowed: value.allowed === true,
    enabled: value.enabled === true,
    allowedModes: texts(value.allowedModes),
    ...(typeof value.reason === "string" && value.reason !== "" ? { reason: value.reason } : {}),
  };
}

export function read_catalog(reply: unknown): CatalogSnapshot {
  const fields = fields_of(reply);
  const balances = record(fields.balances);
  const service: Record<string, number | undefined> = {};
  for (const [id, count] of Object.entries(record(balances.serviceRemaining))) service[id] = number(count);
  const profile_version = is_record(fields.businessProfile) ? number(fields.businessProfile.version) : undefined;
  const selected = scope_ref(fields.selectedScope);
  return {
    scopes: list(fields.scopes).flatMap((entry) => {
      try {
        return [read_scope(entry)];
      } catch {
        return [];
      }
    }),
    ...(selected ? { selectedScope: selected } : {}),
    tools: list(fields.tools).flatMap((entry) => read_access(entry) ?? []),
    billingBasis: text(fields.billingBasis),
    balances: {
      trialRemaining: number(balances.trialRemaining),
      workflowRemaining: number(balances.workflowRemaining),
      serviceRemaining: service,
    },
    ...(profile_version !== undefined ? { businessProfile: { version: profile_version } } : {}),
    library: fields.library !== false,
  };
}

function read_output(value: unknown): StepOutput | undefined {
  if (!is_record(value)) return undefined;
  return {
    title: text(value.title),
    status: text(value.status),
    bodyMarkdown: text(value.bodyMarkdown),
    missingFields: texts(value.missingFields),
    reviewNotes: texts(value.reviewNotes),
    evidenceNotes: list(value.evidenceNotes).map((note) => ({
      quote: text(record(note).quote),
      note: text(record(note).note),
    })),
    nextActions: list(value.nextActions).map((action) => ({ label: text(record(action).label) })),
    data: record(value.data),
  };
}

function read_step(value: unknown): WorkflowStep {
  const fields = record(value);
  const output = read_output(fields.output);
  return {
    taskId: text(fields.taskId),
    toolId: text(fields.toolId),
    stepKey: text(fields.stepKey),
    status: text(fields.status),
    ...(output ? { output } : {}),
    result: text(fields.result),
    ...(typeof fields.error === "string" && fields.error !== "" ? { error: fields.error } : {}),
    ...(fields.generationOrigin !== undefined ? { generationOrigin: fields.generationOrigin } : {}),
  };
}

function read_review(value: unknown): ReviewConfirmation | undefined {
  if (!is_record(value)) return undefined;
  return { taskId: text(value.taskId), reviewToken: text(value.reviewToken), notes: texts(value.notes) };
}

export function read_workflow(reply: unknown): WorkflowRecord {
  const fields = fields_of(reply);
  if (typeof fields.id !== "string" || fields.id === "") throw new Error(TEXT_BAD_REPLY);
  const settlement = is_record(fields.settlement)
    ? {
        kind: typeof fields.settlement.kind === "string" ? fields.settlement.kind : undefined,
        state: typeof fields.settlement.state === "string" ? fields.settlement.state : undefined,
        units: number(fields.settlement.units),
      }
    : undefined;
  const review = read_review(fields.reviewConfirmation);
  const nullable = (value: unknown) => (typeof value === "string" && value !== "" ? value : null);
  return {
    id: fields.id,
    version: number(fields.version) ?? 0,
    expectedVersion: number(fields.expectedVersion) ?? 0,
    state: text(fields.state),
    mode: text(fields.mode),
    ...(typeof fields.billingBasis === "string" ? { billingBasis: fields.billingBasis } : {}),
    ...(settlement ? { settlement } : {}),
    profileId: text(fields.profileId),
    platformAccountId: text(fields.platformAccountId),
    ...(number(fields.profileVersion) !== undefined ? { profileVersion: number(fields.profileVersion) } : {}),
    ...(typeof fields.targetPlatform === "string" ? { targetPlatform: fields.targetPlatform } : {}),
    steps: list(fields.steps).map(read_step),
    allowedActions: texts(fields.allowedActions),
    selectedTopicId: nullable(fields.selectedTopicId),
    selectedCopyVersionId: nullable(fields.selectedCopyVersionId),
    deliveryChecklist: texts(fields.deliveryChecklist),
    missingFields: texts(fields.missingFields),
    ...(review ? { reviewConfirmation: review } : {}),
    reviewConfirmations: list(fields.reviewConfirmations).map((entry) => {
      const saved = record(entry);
      return {
        taskId: text(saved.taskId),
        reviewToken: text(saved.reviewToken),
        confirmedAt: saved.confirmedAt,
        noteIndexes: list(saved.noteIndexes).flatMap((index) => number(index) ?? []),
      };
    }),
  };
}

/** A task record; a guided one keeps its `r1` part only when it names a workflow. */
export function read_task(reply: unknown): GuidedTaskRecord {
  const fields = fields_of(reply);
  if (typeof fields.id !== "string") throw new Error(TEXT_BAD_REPLY);
  const r1 = is_record(fields.r1) ? fields.r1 : undefined;
  const rest: Fields = { ...fields };
  delete rest.r1;
  return {
    ...rest,
    id: fields.id,
    ...(r1 && typeof r1.workflowId === "string" && r1.workflowId !== ""
      ? { r1: { workflowId: r1.workflowId, toolId: text(r1.toolId), state: text(r1.state) } }
      : {}),
  };
}
