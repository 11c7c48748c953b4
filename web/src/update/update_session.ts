import { check_for_update, type UpdateInfo } from "./update_commands";

// Both live for one page load: every update view shares one check until the user asks for a new
// one, and each offered version opens the dialog by itself only once.
let shared_check: Promise<UpdateInfo | undefined> | undefined;
const announced_versions = new Set<string>();

export function shared_update_check(): Promise<UpdateInfo | undefined> {
  shared_check ??= check_for_update();
  return shared_check;
}

export function renew_update_check(): Promise<UpdateInfo | undefined> {
  shared_check = check_for_update();
  return shared_check;
}

/** True the first time a version is announced in this page load. */
export function announce_version(version: string): boolean {
  if (announced_versions.has(version)) return false;
  announced_versions.add(version);
  return true;
}
