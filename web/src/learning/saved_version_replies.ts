// Replies of the learning saves: a stored draft slot, and the version a save was given.
import { is_record } from "../native/reply_guards";
import { MalformedReply } from "./learning_reply_fields";

/** A stored draft slot: its version, and its data (null when the slot holds nothing). */
export interface StoredDraft {
  version: number;
  data: unknown;
}

export function readStoredDraft(reply: unknown): StoredDraft {
  if (!is_record(reply) || typeof reply.version !== "number") throw new MalformedReply();
  return { version: reply.version, data: reply.data ?? null };
}

export function readVersionReply(reply: unknown): { version: number } {
  if (!is_record(reply) || typeof reply.version !== "number") throw new MalformedReply();
  return { version: reply.version };
}
