// Input rules shared by sign-in, registration, password reset and phone binding.

const PHONE = /^(?:\+86)?1[3-9]\d{9}$/;

export function is_valid_phone(text: string): boolean {
  return PHONE.test(text.trim());
}

export function is_sms_code(text: string): boolean {
  return /^\d{6}$/.test(text);
}

/** The complaint about a password, or "" when it is acceptable. The rule reads
 *  the trimmed text; the untrimmed text is what gets sent. */
export function password_rule(text: string): string {
  const length = text.trim().length;
  if (length < 6) return "密码至少6位";
  if (length > 15) return "密码最多15位，请缩短后重试";
  return "";
}

/** The complaint about a new password and its confirmation: the rule on the password, then on the
 *  confirmation, then `mismatch` when the two differ; "" when all hold. */
export function new_password_complaint(password: string, confirm: string, mismatch: string): string {
  return password_rule(password) || password_rule(confirm) || (password !== confirm ? mismatch : "");
}

/** The time (ms) before which no new SMS code may be asked for after a failure. */
export function sms_retry_at(error: unknown, now: number = Date.now()): number {
  if (typeof error !== "object" || error === null) return 0;
  const { code, details } = error as { code?: unknown; details?: unknown };
  if (code === "SMS_RATE_LIMITED") {
    const retryAt = (details as { retryAt?: unknown } | null | undefined)?.retryAt;
    return typeof retryAt === "number" && Number.isFinite(retryAt) ? retryAt : 0;
  }
  if (code === "SMS_UNAVAILABLE") return now + 60_000;
  return 0;
}
