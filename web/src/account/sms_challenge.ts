import type { DeviceIdentity } from "../native/bridge";

/** The reply of POST /sms/challenges, the fields the panels read. */
export interface SmsChallenge {
  challengeId: string;
  purpose: string;
  maskedPhone?: string;
  expiresAt: number;
  resendAt: number;
}

export type DeviceFields = DeviceIdentity;

export function is_challenge_expired(challenge: SmsChallenge, now: number): boolean {
  return !(now < challenge.expiresAt);
}

/** Seconds before a new code may be asked for: the later of the panel's retry
 *  time and the held challenge's resend time. */
export function resend_wait(retryAt: number, challenge: SmsChallenge | null, now: number): number {
  const until = Math.max(retryAt, challenge?.resendAt ?? 0);
  return Math.max(0, Math.ceil((until - now) / 1000));
}

export function send_code_label(wait: number, challenge: SmsChallenge | null): string {
  if (wait > 0) return `${wait}秒后可重新申请`;
  return challenge ? "重新获取验证码" : "发送验证码";
}
