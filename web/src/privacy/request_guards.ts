import type { RequestFunction } from "../native/request_client";
import { path_before_query, refused_unsent } from "../native/request_error";

export type AiConsentRecord = {
  state?: unknown;
  acceptedVersion?: unknown;
  notice?: { version?: unknown } | null;
};

const TEXT_ACCESS_STOPPED = "账号访问已停止，本次操作未发送。";
const TEXT_CONSENT_REQUIRED = "请先阅读并明确同意当前 AI 使用说明；已有资料与成果仍可查看和导出。";

const AI_WORK_PATHS = new Set(["/tasks", "/tasks/retry", "/screenshots"]);
const CONSENT_REFUSAL_CODES = new Set(["AI_CONSENT_REQUIRED", "AI_CONSENT_WITHDRAWN", "AI_CONSENT_OUTDATED"]);
const ACCOUNT_GONE_CODES = new Set(["ACCOUNT_DELETION_PENDING", "ACCOUNT_DELETED"]);

// A record without a notice version cannot show which version was accepted: not current.
export function is_ai_consent_current(record: AiConsentRecord | null | undefined): boolean {
  const version = record?.notice?.version;
  return (
    record?.state === "accepted" && version !== undefined && version !== null && record.acceptedVersion === version
  );
}

export function deletion_guard<F extends RequestFunction>(request: F, allowed: () => boolean): F {
  const refuse = () => Promise.reject(refused_unsent(TEXT_ACCESS_STOPPED, "ACCOUNT_DELETION_PENDING"));
  const guarded = ((path: string, body?: unknown) => (allowed() ? request(path, body) : refuse())) as F;
  Object.assign(guarded, request);
  if (request.download) {
    const download = request.download;
    guarded.download = (id, format) => (allowed() ? download(id, format) : refuse());
  }
  return guarded;
}

export function ai_consent_gate<F extends RequestFunction>(
  request: F,
  read_consent: () => AiConsentRecord | null | undefined,
  on_consent_required: () => void,
  on_account_gone?: () => void,
): F {
  const gated = (async (path: string, body?: unknown) => {
    if (body !== undefined && AI_WORK_PATHS.has(path_before_query(path)) && !is_ai_consent_current(read_consent())) {
      on_consent_required();
      throw refused_unsent(TEXT_CONSENT_REQUIRED, "AI_CONSENT_REQUIRED");
    }
    try {
      return await request(path, body);
    } catch (failure) {
      const code = (failure as { code?: unknown } | null)?.code;
      if (typeof code === "string" && CONSENT_REFUSAL_CODES.has(code)) on_consent_required();
      if (typeof code === "string" && ACCOUNT_GONE_CODES.has(code)) on_account_gone?.();
      throw failure;
    }
  }) as F;
  return Object.assign(gated, request);
}
