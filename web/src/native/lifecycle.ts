import { native_invoke } from "./native_invoke";
import { clear_local_data } from "./local_data";
import { native_response_from, parse_native_body } from "./native_response";
import { is_record } from "./reply_guards";

export type LifecycleDetails = { requestId?: string; retryAt?: number; requiredVersion?: string };

export type LifecycleState = {
  canVerifyOriginal: boolean;
  cleanupPending?: unknown;
  deletionPending: boolean;
  mode: "ready" | "recovery_required";
  platform: string;
  recoveryPending: boolean;
  restartRequired?: unknown;
  verificationPending?: unknown;
};

export type ResolveKind = "device-recovery" | "account-deletion";

const TEXT_OUTCOME_UNCONFIRMED = "操作结果尚未确认，请先查询原申请状态。";
const TEXT_NO_VALID_STATE = "未收到有效状态，请先查询原申请。";
const TEXT_NOT_COMPLETED = "操作未完成，请核对状态后重试。";
const TEXT_STATE_INVALID = "安装版安全状态无效，请重新打开软件。";
const TEXT_KIND_INVALID = "申请类型无效。";

export class LifecycleError extends Error {
  code?: string;
  details?: LifecycleDetails;
  outcomeUnknown?: true;
  deletionConfirmed?: true;

  constructor(message: string) {
    super(message);
    this.name = "LifecycleError";
  }
}

function outcome_unknown_error(message: string): LifecycleError {
  const error = new LifecycleError(message);
  error.outcomeUnknown = true;
  return error;
}

function copy_details(details: Record<string, unknown>): LifecycleDetails {
  const copy: LifecycleDetails = {};
  if (typeof details.requestId === "string") copy.requestId = details.requestId;
  if (typeof details.retryAt === "number") copy.retryAt = details.retryAt;
  if (typeof details.requiredVersion === "string") copy.requiredVersion = details.requiredVersion;
  return copy;
}

export async function lifecycle_invoke(command: string, args: Record<string, unknown> = {}): Promise<unknown> {
  const invoke = native_invoke();
  let answer: unknown;
  try {
    answer = await invoke(command, args);
  } catch {
    // The operation may have been sent before the call broke.
    throw outcome_unknown_error(TEXT_OUTCOME_UNCONFIRMED);
  }
  const response = native_response_from(answer);
  if (!response) throw outcome_unknown_error(TEXT_NO_VALID_STATE);
  let body: unknown;
  try {
    body = parse_native_body(response);
  } catch {
    throw outcome_unknown_error(TEXT_NO_VALID_STATE);
  }
  const status = response.status;
  if (status >= 200 && status <= 299) return body;

  const reply = is_record(body) ? body : {};
  const error = new LifecycleError(typeof reply.error === "string" ? reply.error : TEXT_NOT_COMPLETED);
  if (typeof reply.code === "string") error.code = reply.code;
  if (is_record(reply.details)) error.details = copy_details(reply.details);
  if (reply.outcomeUnknown === true) error.outcomeUnknown = true;
  if (reply.deletionConfirmed === true) {
    error.deletionConfirmed = true;
    // The reply's own error is what the caller needs to see, even if the page's storage could
    // not be cleared now.
    await clear_local_data(true).catch(() => undefined);
  }
  throw error;
}

export async function lifecycle_state(): Promise<LifecycleState> {
  const body = await lifecycle_invoke("native_lifecycle_state");
  if (
    !is_record(body) ||
    (body.mode !== "ready" && body.mode !== "recovery_required") ||
    typeof body.platform !== "string" ||
    !["windows", "android", "ios"].includes(body.platform) ||
    typeof body.canVerifyOriginal !== "boolean" ||
    typeof body.recoveryPending !== "boolean" ||
    typeof body.deletionPending !== "boolean"
  ) {
    throw new Error(TEXT_STATE_INVALID);
  }
  return body as LifecycleState;
}

export async function request_deletion(form: { currentPassword: string; confirmed: boolean }): Promise<unknown> {
  const body = await lifecycle_invoke("native_request_deletion", {
    currentPassword: form.currentPassword,
    confirmed: form.confirmed,
  });
  await clear_local_data(true);
  return body;
}

export async function deletion_status(): Promise<unknown> {
  const body = await lifecycle_invoke("native_deletion_status");
  if (body !== null) await clear_local_data(true);
  return body;
}

export async function resolve_unknown_outcome(kind: ResolveKind): Promise<unknown> {
  if (kind !== "device-recovery" && kind !== "account-deletion") {
    throw new Error(TEXT_KIND_INVALID);
  }
  const body = await lifecycle_invoke("native_resolve_unknown", { kind });
  if (is_record(body) && body.state === "applied" && body.kind === "account-deletion") {
    await clear_local_data(true);
  }
  return body;
}
