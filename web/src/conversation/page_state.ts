// What the conversation page shows, as its session holds it: the scopes and catalogues, the list,
// the open thread with its workflows, the composer texts, and the requests whose outcome is not
// yet known.
import type { CatalogSnapshot, WorkflowRecord } from "../workflow/api/records";
import type { ConversationDetail, ConversationSummary } from "./conversation_records";
import type {
  InvalidatedConfirmations,
  PendingConfirmation,
  PendingExecute,
  PendingKind,
  PendingRecords,
  PendingSend,
} from "./conversation_storage";

export interface PageState {
  catalog: CatalogSnapshot | null;
  scopeCatalog: CatalogSnapshot | null;
  selectedScopeKey: string;
  list: ConversationSummary[];
  listLoaded: boolean;
  search: string;
  detail: ConversationDetail | null;
  workflows: Readonly<Record<string, WorkflowRecord>>;
  workflowErrors: Readonly<Record<string, string>>;
  homeText: string;
  followText: { conversationId: string; text: string };
  invalidated: InvalidatedConfirmations;
  sending: boolean;
  confirming: boolean;
  readError: string;
  actionError: string;
  recheckOffered: boolean;
  pendingSend?: PendingSend;
  pendingExecute?: PendingExecute;
  pendingConfirmation?: PendingConfirmation;
}

/** The page state as the session's parts read and change it; a change after the page closed is
 *  dropped. */
export interface PageAccess {
  get: () => PageState;
  set: (change: Partial<PageState>) => void;
  closed: () => boolean;
}

type PendingFields = Pick<PageState, "pendingSend" | "pendingExecute" | "pendingConfirmation">;

const PENDING_FIELDS = {
  send: "pendingSend",
  execute: "pendingExecute",
  confirmation: "pendingConfirmation",
} as const satisfies Record<PendingKind, keyof PendingFields>;

/** The change that shows (or, with no record, forgets) the pending request of `kind`. */
export function pending_change<K extends PendingKind>(kind: K, record: PendingRecords[K] | undefined): PendingFields {
  return { [PENDING_FIELDS[kind]]: record } as PendingFields;
}

/** Whether some request of the account still waits for its outcome to be known. */
export function any_pending(state: PendingFields): boolean {
  return Boolean(state.pendingSend || state.pendingExecute || state.pendingConfirmation);
}
