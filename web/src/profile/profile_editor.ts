// The business profile editor's pure rules: the snapshot as the service sends it, choice
// buttons, what is still missing, and the saved body.
import {
  BusinessProfileFields,
  CHOICE_SEPARATOR,
  is_multi_choice_key,
  merge_profile_choice,
  type BusinessProfile,
  type ProfileKey,
} from "../workflow/catalogue/business_profile";
import { TEXT_BAD_REPLY } from "../workflow/api/records";
import { error_message } from "../native/request_error";
import { is_record } from "../native/reply_guards";

export interface BusinessProfileSnapshot {
  profileId: string;
  version: number;
  ready: boolean;
  profile: BusinessProfile;
  platforms: string[];
  publicAddress?: string;
}

/** The versioned profile of GET and POST /business-profile, checked where it enters. */
export function read_profile_snapshot(reply: unknown): BusinessProfileSnapshot {
  if (!is_record(reply) || typeof reply.version !== "number") throw new Error(TEXT_BAD_REPLY);
  const profile: BusinessProfile = {};
  const given = is_record(reply.profile) ? reply.profile : {};
  for (const { key } of BusinessProfileFields) if (typeof given[key] === "string") profile[key] = given[key];
  return {
    profileId: typeof reply.profileId === "string" ? reply.profileId : "",
    version: reply.version,
    ready: reply.ready === true,
    profile,
    platforms: Array.isArray(reply.platforms) ? reply.platforms.filter((entry) => typeof entry === "string") : [],
    ...(typeof reply.publicAddress === "string" ? { publicAddress: reply.publicAddress } : {}),
  };
}

/** What the editor holds; `nickname` is null while the editor follows the account's own name. */
export interface HeldProfileValues {
  nickname: string | null;
  profile: BusinessProfile;
  platforms: string[];
  publicAddress: string;
}

/** The values as loaded: where the editor starts, and where discarding its edits takes it back. */
export function loaded_values(snapshot: BusinessProfileSnapshot): HeldProfileValues {
  return {
    nickname: null,
    profile: { ...snapshot.profile },
    platforms: [...snapshot.platforms],
    publicAddress: snapshot.publicAddress ?? "",
  };
}

export const RequiredProfileKeys: readonly ProfileKey[] = ["industry", "targetAudience", "primaryServices"];

const parts_of = (value: string) =>
  value
    .split(CHOICE_SEPARATOR)
    .map((part) => part.trim())
    .filter((part) => part !== "");

/** Whether a choice button shows pressed for the key's value. */
export function is_choice_pressed(key: ProfileKey, value: string, choice: string): boolean {
  return is_multi_choice_key(key) ? parts_of(value).includes(choice) : value === choice;
}

/** The value after pressing a choice: a single key takes it; a multi-choice key toggles it, and
 *  a none choice and concrete items exclude each other. */
export function press_choice(key: ProfileKey, value: string, choice: string): string {
  if (!is_multi_choice_key(key)) return choice;
  const parts = parts_of(value);
  const next = parts.includes(choice) ? parts.filter((part) => part !== choice) : [...parts, choice];
  return merge_profile_choice(value, next.join(CHOICE_SEPARATOR));
}

export function missing_entries(profile: BusinessProfile, platforms: readonly string[], nickname: string): string[] {
  const missing = BusinessProfileFields.filter(
    ({ key }) => RequiredProfileKeys.includes(key) && (profile[key] ?? "").trim() === "",
  ).map(({ label }) => label);
  if (platforms.length === 0) missing.push("使用平台");
  if (nickname.trim() === "") missing.push("昵称");
  return missing;
}

export interface ProfileSaveBody {
  expectedVersion: number;
  requestId: string;
  profile: Record<ProfileKey, string>;
  confirmedProfileFields: ProfileKey[];
  platforms: string[];
  publicAddress: string;
}

export function profile_save_body(
  version: number,
  request_id: string,
  profile: BusinessProfile,
  platforms: readonly string[],
  public_address: string,
): ProfileSaveBody {
  const trimmed = Object.fromEntries(
    BusinessProfileFields.map(({ key }) => [key, (profile[key] ?? "").trim()]),
  ) as Record<ProfileKey, string>;
  return {
    expectedVersion: version,
    requestId: request_id,
    profile: trimmed,
    confirmedProfileFields: BusinessProfileFields.map(({ key }) => key).filter((key) => trimmed[key] !== ""),
    platforms: [...platforms],
    publicAddress: public_address.trim(),
  };
}

export function profile_save_error_text(error: unknown): string {
  return error_message(error, "资料保存未完成，请稍后重试。");
}
