import type { AiNotice } from "../shell";

const nonBlank = (value: unknown): value is string => typeof value === "string" && value.trim() !== "";
const textList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.length > 0 && value.every(nonBlank);

/** The AI notice of a /status reply when registration may offer it, else null.
 *  Anything not exactly of the known form is not shown, so consent is never
 *  asked for a notice the user cannot read in full. */
export function registration_ai_notice(status: unknown): AiNotice | null {
  if (typeof status !== "object" || status === null) return null;
  const reply = status as { smsRegistrationAiConsentVersion?: unknown; aiNotice?: unknown };
  if (reply.smsRegistrationAiConsentVersion !== 1) return null;
  const notice = reply.aiNotice as Partial<AiNotice> | null | undefined;
  if (typeof notice !== "object" || notice === null) return null;
  if (!nonBlank(notice.version) || !nonBlank(notice.providerName)) return null;
  if (notice.providerId !== "volcengine-ark") return null;
  if (!textList(notice.purposes) || !textList(notice.dataCategories)) return null;
  const use = notice.serviceUse as { advertising?: unknown; training?: unknown } | undefined;
  if (typeof use !== "object" || use === null || use.advertising !== false || use.training !== false) return null;
  const retention = notice.providerRetention as { status?: unknown; description?: unknown } | undefined;
  if (typeof retention !== "object" || retention === null) return null;
  if (retention.status !== "verified" && retention.status !== "unverified") return null;
  if (!nonBlank(retention.description)) return null;
  // The optional texts are shown only when they are texts.
  const optional = (value: unknown) => (typeof value === "string" ? value : undefined);
  return {
    ...(notice as AiNotice),
    processingMethod: optional(notice.processingMethod),
    providerContact: optional(notice.providerContact),
    providerPrivacyUrl: optional(notice.providerPrivacyUrl),
    providerTermsUrl: optional(notice.providerTermsUrl),
  };
}

/** Only https addresses become links. */
export function safe_https_url(value: unknown): string | null {
  if (typeof value !== "string") return null;
  try {
    const url = new URL(value);
    return url.protocol === "https:" ? url.href : null;
  } catch {
    return null;
  }
}
