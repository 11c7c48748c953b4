// Field readers shared by the learning replies: each reply is checked where it enters, and an
// unreadable one fails with one message.
import { is_record } from "../native/reply_guards";

const TEXT_MALFORMED = "服务返回的学习资料无法识别，请稍后重新加载。";

export type Fields = Record<string, unknown>;

export const text = (value: unknown): string => (typeof value === "string" ? value : "");
export const count = (value: unknown): number => (typeof value === "number" && Number.isFinite(value) ? value : 0);
export const time = (value: unknown): number | null =>
  typeof value === "number" && Number.isFinite(value) ? value : null;
export const id_text = (value: unknown): string =>
  typeof value === "string" ? value : typeof value === "number" && Number.isFinite(value) ? String(value) : "";
export const optional_text = (value: unknown): string | undefined => (typeof value === "string" ? value : undefined);

export class MalformedReply extends Error {
  constructor() {
    super(TEXT_MALFORMED);
    this.name = "MalformedReply";
  }
}

/** Each entry of a list that can be read; entries without an identifier are left out. A list
 *  that is present but is no list makes the whole reply unreadable. */
export function list<T>(value: unknown, read: (entry: Fields) => T | null, required = false): T[] {
  if (value === undefined || value === null) {
    if (required) throw new MalformedReply();
    return [];
  }
  if (!Array.isArray(value)) throw new MalformedReply();
  const out: T[] = [];
  for (const entry of value) {
    if (!is_record(entry)) continue;
    const read_entry = read(entry);
    if (read_entry !== null) out.push(read_entry);
  }
  return out;
}

export function with_id<T>(entry: Fields, key: string, build: (id: string) => T): T | null {
  const id = id_text(entry[key]);
  return id === "" ? null : build(id);
}
