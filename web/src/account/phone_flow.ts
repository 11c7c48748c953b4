// The rules of the phone sub-page: which step the flow is at and what each step sends.
import type { DeviceIdentity } from "../native/bridge";
import { is_record } from "../native/reply_guards";

export type PhonePurpose = "bind" | "change_old" | "change_new";

/** GET /account/phone. */
export interface PhoneStatus {
  bound: boolean;
  maskedPhone: string;
  version?: unknown;
  availablePurposes: string[];
}

/** The proof that the old phone was verified, which the new phone's challenge carries. */
export interface OldPhoneProof {
  verifiedChallengeId: string;
  expiresAt: number;
}

const TEXT_MALFORMED = "手机号状态格式无效，请重新读取。";

export function read_phone_status(reply: unknown): PhoneStatus {
  if (!is_record(reply) || typeof reply.bound !== "boolean") throw new Error(TEXT_MALFORMED);
  return {
    bound: reply.bound,
    maskedPhone: typeof reply.maskedPhone === "string" ? reply.maskedPhone : "",
    version: reply.version,
    availablePurposes: Array.isArray(reply.availablePurposes)
      ? reply.availablePurposes.filter((purpose): purpose is string => typeof purpose === "string")
      : [],
  };
}

export function read_old_phone_proof(reply: unknown): OldPhoneProof {
  if (!is_record(reply) || typeof reply.verifiedChallengeId !== "string" || typeof reply.expiresAt !== "number") {
    throw new Error("旧手机号验证回执无效，请重新开始换绑。");
  }
  return { verifiedChallengeId: reply.verifiedChallengeId, expiresAt: reply.expiresAt };
}

export function phone_purpose(status: PhoneStatus | null, proof: OldPhoneProof | null): PhonePurpose {
  if (!status?.bound) return "bind";
  return proof ? "change_new" : "change_old";
}

/** A bound phone can only be changed when both steps are offered. */
export function purposes_missing(status: PhoneStatus): boolean {
  const offered = (purpose: PhonePurpose) => status.availablePurposes.includes(purpose);
  return status.bound ? !offered("change_old") || !offered("change_new") : !offered("bind");
}

export interface ChallengeInput {
  phone: string;
  password: string;
  proof: OldPhoneProof | null;
}

/** The body of POST /sms/challenges for a step, fields in the order the service expects. */
export function challenge_body(
  purpose: PhonePurpose,
  device: DeviceIdentity,
  input: ChallengeInput,
  requestId: string,
) {
  const head = { platform: device.platform, deviceId: device.deviceId, purpose, requestId };
  if (purpose === "bind") return { ...head, phone: input.phone.trim(), currentPassword: input.password };
  if (purpose === "change_old") return { ...head, currentPassword: input.password };
  return { ...head, phone: input.phone.trim(), verifiedChallengeId: input.proof?.verifiedChallengeId ?? "" };
}

export const PURPOSE_GUIDANCE: Record<PhonePurpose, string> = {
  bind: "先验证当前账号密码，再核验手机号。",
  change_old: "先验证当前密码和原绑定手机号。原手机号无法接收时，请联系总部核验。",
  change_new: "原手机号已核验，请验证新手机号。",
};

export const CODE_SUBMIT_LABELS: Record<PhonePurpose, string> = {
  bind: "确认绑定手机号",
  change_old: "验证原手机号",
  change_new: "确认更换手机号",
};

export function read_sms_challenge(reply: unknown) {
  if (
    !is_record(reply) ||
    typeof reply.challengeId !== "string" ||
    typeof reply.expiresAt !== "number" ||
    typeof reply.resendAt !== "number"
  ) {
    throw new Error("验证码回执无效，请稍后重新申请。");
  }
  return {
    challengeId: reply.challengeId,
    purpose: typeof reply.purpose === "string" ? reply.purpose : "",
    maskedPhone: typeof reply.maskedPhone === "string" ? reply.maskedPhone : "",
    expiresAt: reply.expiresAt,
    resendAt: reply.resendAt,
  };
}
