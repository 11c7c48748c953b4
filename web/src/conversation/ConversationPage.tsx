import { useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { useAccount, useAccountScopedState, useNavigate, usePath, useRequests, useShellOperations } from "../shell";
import { PlatformLabels, is_cost_billing } from "../workflow/api/labels";
import { workflow_api } from "../workflow/api/workflow_api";
import { scope_key } from "../workflow/api/workflow_records";
import { conversation_api } from "./conversation_api";
import { ConversationHome, type ScopeOption } from "./ConversationHome";
import { ConversationList } from "./ConversationList";
import { CONVERSATION_LIST, conversation_route, thread_id_of } from "./conversation_paths";
import { ConversationSession } from "./conversation_session";
import { ConversationThread } from "./ConversationThread";
import { any_pending, type PageState } from "./page_state";

export const COMPOSER_TEXT_KEY = "conversation.composerText";
const COST_SCOPE = "actual-cost:";

function FrontDoor({
  session,
  state,
  accountId,
}: {
  session: ConversationSession;
  state: PageState;
  accountId: string;
}) {
  const catalog = state.catalog;
  const cost = is_cost_billing(catalog?.billingBasis);
  const scopes = (catalog?.scopes ?? []).filter((scope) => !cost || scope.platformAccountId.startsWith(COST_SCOPE));
  const options: ScopeOption[] = scopes.map((scope) => {
    const platform = PlatformLabels[scope.platform] ?? scope.platform;
    return { key: scope_key(scope), label: cost ? platform : scope.profileName + " · " + platform };
  });
  const selected = scopes.some((scope) => scope_key(scope) === state.selectedScopeKey);
  const { pendingExecute, pendingConfirmation } = state;
  const anyPending = any_pending(state);
  const elsewhere = pendingConfirmation?.conversationId ?? pendingExecute?.conversationId;
  const recheck = () => {
    if (elsewhere !== undefined) session.navigate_to(conversation_route(elsewhere));
    else void session.recheck_send();
  };
  return (
    <>
      {state.actionError ? (
        <p className="conversation-error" role="alert">
          {state.actionError}
          {state.recheckOffered || pendingConfirmation ? (
            <button type="button" disabled={state.sending || state.confirming} onClick={recheck}>
              {elsewhere !== undefined ? "返回原会话核对" : "按原请求核对"}
            </button>
          ) : null}
        </p>
      ) : null}
      {state.readError ? (
        <p className="conversation-error" role="alert">
          {state.readError}
        </p>
      ) : null}
      <ConversationHome
        accountId={accountId}
        draft={state.homeText}
        onDraftChange={(text) => session.set_home_text(text)}
        onSend={(text) => void session.send_message(text, undefined, { composerDraftRaw: state.homeText })}
        scopes={options}
        selectedScope={state.selectedScopeKey}
        onScopeChange={(key) => session.select_scope(key)}
        onOpenHistory={() => session.navigate_to(CONVERSATION_LIST)}
        costBilling={cost}
        canSend={selected && catalog?.library === true && !state.sending && !state.confirming && !anyPending}
        pending={state.sending || state.confirming || (catalog === null && state.readError === "")}
      />
    </>
  );
}

function Faces({ session, accountId }: { session: ConversationSession; accountId: string }) {
  const state = useSyncExternalStore(session.subscribe, session.get);
  const path = usePath();
  const navigate = useNavigate();
  const { guided_request } = useRequests();
  const threadId = thread_id_of(path);
  const listFace = path === CONVERSATION_LIST;

  useLayoutEffect(() => session.route(path), [session, path]);
  useEffect(() => {
    if (listFace) void session.load_list();
  }, [session, listFace]);
  useEffect(() => {
    if (threadId === "") return;
    session.open_thread(threadId);
    return () => session.close_thread();
  }, [session, threadId]);

  if (listFace) return <ConversationList session={session} state={state} navigate={navigate} />;
  if (threadId !== "") {
    return (
      <ConversationThread
        accountId={accountId}
        conversationId={threadId}
        session={session}
        state={state}
        request={guided_request}
        navigate={navigate}
      />
    );
  }
  return <FrontDoor session={session} state={state} accountId={accountId} />;
}

/** The conversation view of a member in the guided content mode: the front door, the history
 *  list or one conversation, by path. One page per account. */
export default function ConversationPage() {
  const { account } = useAccount();
  const { guided_request } = useRequests();
  const navigate = useNavigate();
  const operations = useShellOperations();
  const [, setComposerText] = useAccountScopedState(COMPOSER_TEXT_KEY, "");
  const hooks = useRef({ navigate, operations, setComposerText });
  useEffect(() => {
    hooks.current = { navigate, operations, setComposerText };
  });
  const [session, setSession] = useState<ConversationSession | null>(null);

  useEffect(() => {
    const created = new ConversationSession(
      account.id,
      conversation_api(guided_request),
      workflow_api(guided_request),
      {
        navigate: (path) => hooks.current.navigate(path),
        onDraftChange: (text) => hooks.current.setComposerText(text),
        openAll: () => hooks.current.operations.go_to_view("tools"),
      },
      window.location.pathname,
    );
    setSession(created);
    void created.load_catalog();
    return () => created.close();
  }, [account.id, guided_request]);

  if (session === null || session.closed) return null;
  return <Faces key={account.id} session={session} accountId={account.id} />;
}
