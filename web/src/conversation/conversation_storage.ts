// What the conversation page keeps in this tab's sessionStorage so that typed text is never lost
// and a request whose outcome is unknown is re-sent unchanged instead of made anew: unsent
// composer texts, the account's three pending requests, the confirmations that took effect
// after their chat question had gone, and the thread a workflow page was opened from. Every
// storage access is guarded; drafts also live in a memory copy so that they survive a storage
// that refuses writes.

const DRAFT_PREFIX = "selvane-conversation-draft:";
const PENDING_PREFIX = "selvane-conversation-pending:";
const INVALIDATED_PREFIX = "selvane-conversation-invalidated-confirmation:";
const HOME_DRAFT = "home";

export interface StructuredAnswer {
  key: string;
  value: unknown;
}

export interface PendingSend {
  conversationId?: string;
  originPath: string;
  scopeKey: string;
  text: string;
  createRequestId: string;
  messageRequestId: string;
  composerDraftRaw?: string;
  replyToMessageId?: string;
  selectedToolId?: string;
  answer?: StructuredAnswer;
}

export interface PendingExecute {
  conversationId: string;
  toolId: string;
  mode: string;
  input: Record<string, unknown>;
  parameters: Record<string, unknown>;
  messageId: string;
  sourceTaskId?: string;
  requestId: string;
}

export type ConfirmationKind = "profile" | "positioning";

export interface PendingConfirmation {
  kind: ConfirmationKind;
  conversationId: string;
  replyToMessageId: string;
  messageRequestId: string;
  answer: StructuredAnswer;
  text: string;
  body: { idem: string } & Record<string, unknown>;
}

export interface PendingRecords {
  send: PendingSend;
  execute: PendingExecute;
  confirmation: PendingConfirmation;
}

export type PendingKind = keyof PendingRecords;

/** conversation id + ":" + user message id → the kind of confirmation that took effect. */
export type InvalidatedConfirmations = Readonly<Record<string, ConfirmationKind>>;

// ---- drafts

const memory_drafts = new Map<string, string>();

function account_draft_prefix(accountId: string): string {
  return DRAFT_PREFIX + encodeURIComponent(accountId) + ":";
}

export function conversation_draft_key(accountId: string, conversationId?: string): string {
  return account_draft_prefix(accountId) + (conversationId ? encodeURIComponent(conversationId) : HOME_DRAFT);
}

function storage_get(key: string): string | null {
  try {
    return sessionStorage.getItem(key);
  } catch {
    return null;
  }
}

function storage_set(key: string, value: string | null): void {
  try {
    if (value === null) sessionStorage.removeItem(key);
    else sessionStorage.setItem(key, value);
  } catch {
    // Drafts keep their memory copy; a pending record then lives in the page's state only.
  }
}

export function read_conversation_draft(accountId: string, conversationId?: string): string {
  const key = conversation_draft_key(accountId, conversationId);
  return memory_drafts.get(key) ?? storage_get(key) ?? "";
}

export function write_conversation_draft(accountId: string, conversationId: string | undefined, text: string): void {
  const key = conversation_draft_key(accountId, conversationId);
  if (text === "") memory_drafts.delete(key);
  else memory_drafts.set(key, text);
  storage_set(key, text === "" ? null : text);
}

/** Empties the draft only when it still reads exactly `text`, so text typed meanwhile stays. */
export function clear_draft_if_unchanged(accountId: string, conversationId: string | undefined, text: string): boolean {
  if (read_conversation_draft(accountId, conversationId) !== text) return false;
  write_conversation_draft(accountId, conversationId, "");
  return true;
}

function stored_draft_keys(prefix: string): string[] {
  try {
    const keys: string[] = [];
    for (let index = 0; index < sessionStorage.length; index += 1) {
      const key = sessionStorage.key(index);
      if (key !== null && key.startsWith(prefix)) keys.push(key);
    }
    return keys;
  } catch {
    return [];
  }
}

export function has_unsent_conversation_text(accountId: string): boolean {
  const prefix = account_draft_prefix(accountId);
  for (const [key, text] of memory_drafts) if (key.startsWith(prefix) && text.trim() !== "") return true;
  return stored_draft_keys(prefix).some((key) => (storage_get(key) ?? "").trim() !== "");
}

/** Forgets every composer text of the account (its sign-out). */
export function drop_conversation_drafts(accountId: string): void {
  const prefix = account_draft_prefix(accountId);
  for (const key of [...memory_drafts.keys()]) if (key.startsWith(prefix)) memory_drafts.delete(key);
  for (const key of stored_draft_keys(prefix)) storage_set(key, null);
}

// ---- pending requests

export function conversation_pending_key(accountId: string, kind: PendingKind): string {
  return PENDING_PREFIX + accountId + ":" + kind;
}

type Fields = Record<string, unknown>;

function is_object(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

const texts = (record: Fields, keys: readonly string[]) => keys.every((key) => typeof record[key] === "string");

const PENDING_CHECKS: { [K in PendingKind]: (record: Fields) => boolean } = {
  send: (record) => texts(record, ["text", "createRequestId", "messageRequestId"]),
  execute: (record) => texts(record, ["requestId", "conversationId", "toolId"]),
  confirmation: (record) =>
    texts(record, ["conversationId", "replyToMessageId", "messageRequestId"]) &&
    (record.kind === "profile" || record.kind === "positioning") &&
    is_object(record.body) &&
    typeof record.body.idem === "string",
};

function parse(text: string | null): unknown {
  try {
    return JSON.parse(text ?? "null");
  } catch {
    return undefined;
  }
}

export function read_pending_conversation_request<K extends PendingKind>(
  accountId: string,
  kind: K,
): PendingRecords[K] | undefined {
  const value = parse(storage_get(conversation_pending_key(accountId, kind)));
  return is_object(value) && PENDING_CHECKS[kind](value) ? (value as unknown as PendingRecords[K]) : undefined;
}

export function store_pending_conversation_request<K extends PendingKind>(
  accountId: string,
  kind: K,
  record: PendingRecords[K] | undefined,
): void {
  storage_set(conversation_pending_key(accountId, kind), record === undefined ? null : JSON.stringify(record));
}

// ---- invalidated confirmations

function invalidated_key(accountId: string): string {
  return INVALIDATED_PREFIX + accountId;
}

export function read_invalidated_confirmations(accountId: string): InvalidatedConfirmations {
  const value = parse(storage_get(invalidated_key(accountId)) ?? "{}");
  if (!is_object(value)) return {};
  const kept: Record<string, ConfirmationKind> = {};
  for (const [key, kind] of Object.entries(value)) {
    if (key.includes(":") && (kind === "profile" || kind === "positioning")) kept[key] = kind;
  }
  return kept;
}

export function store_invalidated_confirmations(accountId: string, map: InvalidatedConfirmations): void {
  storage_set(invalidated_key(accountId), JSON.stringify(map));
}

/** The entry of a confirmation that took effect after the question of this user message had gone. */
export function invalidated_entry_key(conversationId: string, messageId: string): string {
  return conversationId + ":" + messageId;
}

/** The map without this conversation's entries other than the one of its latest user message. */
export function keep_latest_invalidated(
  map: InvalidatedConfirmations,
  conversationId: string,
  latestMessageId: string,
): InvalidatedConfirmations {
  const prefix = invalidated_entry_key(conversationId, "");
  const latest = invalidated_entry_key(conversationId, latestMessageId);
  return Object.fromEntries(Object.entries(map).filter(([key]) => !key.startsWith(prefix) || key === latest));
}

// ---- the way back from a workflow page
