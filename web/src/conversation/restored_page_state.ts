// What a new conversation session shows before its first read: what this tab kept for the
// account. A request whose outcome is still unknown offers its re-check at once.
import { thread_id_of } from "./conversation_paths";
import {
  read_conversation_draft,
  read_invalidated_confirmations,
  read_pending_conversation_request,
} from "./conversation_storage";
import { any_pending, type PageState } from "./page_state";
import { TEXT_UNSETTLED } from "./session_texts";

/** The follow-up composer of the thread at `threadId`; none outside a thread. */
export function follow_text_at(accountId: string, threadId: string): PageState["followText"] {
  return { conversationId: threadId, text: threadId ? read_conversation_draft(accountId, threadId) : "" };
}

export function restored_page_state(accountId: string, path: string): PageState {
  const pendingSend = read_pending_conversation_request(accountId, "send");
  const pendingExecute = read_pending_conversation_request(accountId, "execute");
  const pendingConfirmation = read_pending_conversation_request(accountId, "confirmation");
  const pending = any_pending({ pendingSend, pendingExecute, pendingConfirmation });
  return {
    catalog: null,
    scopeCatalog: null,
    selectedScopeKey: "",
    list: [],
    listLoaded: false,
    search: "",
    detail: null,
    workflows: {},
    workflowErrors: {},
    homeText: read_conversation_draft(accountId),
    followText: follow_text_at(accountId, thread_id_of(path)),
    invalidated: read_invalidated_confirmations(accountId),
    sending: false,
    confirming: false,
    readError: "",
    actionError: pending ? TEXT_UNSETTLED : "",
    recheckOffered: pending,
    ...(pendingSend ? { pendingSend } : {}),
    ...(pendingExecute ? { pendingExecute } : {}),
    ...(pendingConfirmation ? { pendingConfirmation } : {}),
  };
}
