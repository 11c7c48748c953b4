// The business-profile edits not yet saved, per account and profile, for the shell's sign-out
// and page-leave checks. In memory only: a reload empties it, as it empties the editor.
import { useContext, useEffect } from "react";
import { account_id_of, ShellContext } from "../shell";
import type { BusinessProfile } from "../workflow/catalogue/business_profile";
import type { BusinessProfileSnapshot } from "./profile_editor";

/** The editor's values as flat texts (platforms joined), edited and as loaded. */
export type ProfileValues = Record<string, string>;

export interface UnsavedProfileEdit {
  accountId: string;
  profileId: string;
  input: ProfileValues;
  baseline: ProfileValues;
}

function unchanged({ input, baseline }: Pick<UnsavedProfileEdit, "input" | "baseline">): boolean {
  const keys = new Set([...Object.keys(input), ...Object.keys(baseline)]);
  return [...keys].every((key) => (input[key] ?? "") === (baseline[key] ?? ""));
}

export class UnsavedProfileEdits {
  private entries = new Map<string, UnsavedProfileEdit>();

  private static key(accountId: string, profileId: string) {
    return JSON.stringify([accountId, profileId]);
  }

  /** Keeps a copy of the edit; one whose every value equals its loaded value is dropped. */
  write(edit: UnsavedProfileEdit): void {
    const key = UnsavedProfileEdits.key(edit.accountId, edit.profileId);
    if (unchanged(edit)) this.entries.delete(key);
    else this.entries.set(key, { ...edit, input: { ...edit.input }, baseline: { ...edit.baseline } });
  }

  first(accountId: string): UnsavedProfileEdit | undefined {
    return [...this.entries.values()].find((edit) => edit.accountId === accountId);
  }

  clear(accountId: string): void {
    for (const [key, edit] of this.entries) if (edit.accountId === accountId) this.entries.delete(key);
  }
}

export const unsavedProfileEdits = new UnsavedProfileEdits();

/** What the editor holds: the nickname, the store's facts, its platforms and public address. */
export interface ProfileEditorValues {
  nickname: string;
  profile: BusinessProfile;
  platforms: readonly string[];
  publicAddress: string;
}

function flat({ nickname, profile, platforms, publicAddress }: ProfileEditorValues): ProfileValues {
  const facts = Object.fromEntries(Object.entries(profile).map(([key, value]) => ["profile." + key, value ?? ""]));
  return { nickname, publicAddress, platforms: platforms.join("、"), ...facts };
}

/** The editor records its values here while a signed-in shell shows it; outside one (a bare
 *  editor) there is nobody to hold back. Answers whether the held values differ from the loaded. */
export function useUnsavedProfileEdits(
  loaded: BusinessProfileSnapshot,
  loadedNickname: string,
  held: ProfileEditorValues,
): boolean {
  const shell = useContext(ShellContext);
  const accountId = shell ? account_id_of(shell.state.get()) : "";
  const profileId = loaded.profileId;
  const input = flat(held);
  const baseline = flat({
    nickname: loadedNickname,
    profile: loaded.profile,
    platforms: loaded.platforms,
    publicAddress: loaded.publicAddress ?? "",
  });
  const inputText = JSON.stringify(input);
  const baselineText = JSON.stringify(baseline);
  useEffect(() => {
    if (accountId === "") return;
    unsavedProfileEdits.write({
      accountId,
      profileId,
      input: JSON.parse(inputText) as ProfileValues,
      baseline: JSON.parse(baselineText) as ProfileValues,
    });
  }, [accountId, profileId, inputText, baselineText]);
  return !unchanged({ input, baseline });
}
