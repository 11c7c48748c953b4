// The shell's two in-memory maps of the guided page, kept for the signed-in account: the values
// typed into a capability form and not yet submitted, and the bodies of task creations (and
// rewrites) whose outcome is not yet known. Both survive leaving the page; the shell drops them
// with the account.
import type { GuidedTaskBody } from "../form/task_body";
import type { FormValues } from "../fields/values";

export type FormDrafts = Readonly<Record<string, FormValues>>;
export type PendingCreates = Readonly<Record<string, GuidedTaskBody>>;

type Update<T> = (next: T | ((previous: T) => T)) => void;

export interface GuidedMemory {
  formDrafts: FormDrafts;
  pendingCreates: PendingCreates;
  setFormDrafts: Update<FormDrafts>;
  setPendingCreates: Update<PendingCreates>;
}

export const FORM_DRAFTS_KEY = "guided.formDrafts";
export const PENDING_CREATES_KEY = "guided.pendingCreates";

export function without_entry<T>(map: Readonly<Record<string, T>>, key: string): Readonly<Record<string, T>> {
  if (!Object.hasOwn(map, key)) return map;
  const next = { ...map };
  delete next[key];
  return next;
}

/** A rewrite's unknown outcome is kept by workflow and step, like a task creation by its form. */
export function rewrite_key(workflow_id: string, task_id: string): string {
  return JSON.stringify(["rewrite", workflow_id, task_id]);
}
