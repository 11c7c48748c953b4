import { useEffect, useRef, type ReactNode } from "react";
import type { RequestFunction } from "../native/request_client";
import { CONVERSATION_FRONT_DOOR } from "../shell";
import { ArrowRightIcon } from "../ui/icons";
import { PlainTextRuns } from "../ui/plain_text/PlainTextRuns";
import { capability_name } from "../workflow/api/workflow_records";
import { ConversationComposer } from "./ConversationComposer";
import { latest_user_message, type ConversationDetail, type ConversationMessage } from "./conversation_records";
import type { ConversationSession } from "./conversation_session";
import { decision_facts, prepared_count } from "./decision_rules";
import { DecisionPanel } from "./DecisionPanel";
import { ConversationWorkflowCard } from "./ConversationWorkflowCard";
import { any_pending, type PageState } from "./page_state";
import { task_status_label } from "./task_status";

interface Props {
  accountId: string;
  conversationId: string;
  session: ConversationSession;
  state: PageState;
  request: RequestFunction;
  navigate: (path: string) => void;
}

const SPEAKERS: Readonly<Record<string, string>> = { user: "你", assistant: "Selvane" };
const ENDED = new Set(["failed", "cancelled"]);

/** Which user message's turn block follows each message: an assistant message carries that of the
 *  user message before it, a user message its own when no answer follows it; one block per turn. */
function turn_owners(messages: readonly ConversationMessage[]): Array<ConversationMessage | undefined> {
  let owner: ConversationMessage | undefined;
  const owners = messages.map((message, index) => {
    if (message.role === "user") owner = message;
    const next = messages[index + 1];
    const closes = next === undefined || next.role === "user";
    return closes ? owner : undefined;
  });
  return owners;
}

/** One conversation: its turns with the decision of the latest and the workflows each started,
 *  the tasks tied to no message, and the follow-up composer. */
export function ConversationThread({ accountId, conversationId, session, state, request, navigate }: Props) {
  const detail = state.detail?.id === conversationId ? state.detail : null;
  const latest = latest_user_message(detail);
  const anyPending = any_pending(state);
  const lastTask = detail?.tasks.at(-1);
  const lastWorkflow = lastTask ? state.workflows[lastTask.workflowId] : undefined;
  const scrollKey =
    detail && latest
      ? [
          detail.id,
          latest.id,
          lastTask?.workflowId ?? "",
          String(lastWorkflow?.steps.at(-1)?.output !== undefined),
        ].join(":")
      : "";
  const scrolled = useRef("");
  useEffect(() => {
    if (scrollKey === "" || scrollKey === scrolled.current || !latest) return;
    scrolled.current = scrollKey;
    const frame = requestAnimationFrame(() =>
      document.getElementById("conversation-turn-" + latest.id)?.scrollIntoView({ block: "start" }),
    );
    return () => cancelAnimationFrame(frame);
  }, [scrollKey, latest]);

  const turn_block = (detail: ConversationDetail, owner: ConversationMessage): ReactNode => {
    const tasks = detail.tasks.filter((task) => task.sourceMessageId === owner.id);
    let panel: ReactNode = null;
    if (owner.id === latest?.id && owner.decision) {
      const decision = owner.decision;
      panel = (
        <DecisionPanel
          key={owner.id + ":" + String(prepared_count(decision))}
          session={session}
          state={state}
          detail={detail}
          message={owner}
        />
      );
      const facts = decision_facts(detail, owner, decision, state.scopeCatalog, {
        chosenCandidate: null,
        topicCount: 20,
        bias: "",
        usedTopics: "",
      });
      if (tasks.some((task) => !ENDED.has(task.status)) && !facts.positioningReturn) {
        panel = (
          <details className="conversation-decision-history">
            <summary>本次任务与使用规则</summary>
            {panel}
          </details>
        );
      }
    }
    return (
      <>
        {panel}
        {tasks.map((task) => (
          <ConversationWorkflowCard
            key={accountId + ":" + task.workflowId + ":" + task.taskId}
            accountId={accountId}
            task={task}
            workflow={state.workflows[task.workflowId] ?? null}
            readError={state.workflowErrors[task.workflowId] ?? ""}
            onRetryRead={() => session.retry_workflow(task.workflowId)}
            request={request}
            catalog={state.scopeCatalog}
            onWorkflow={(record) => session.take_workflow(record)}
            onCatalog={(catalog) => session.set_scope_catalog(catalog)}
            onOpenManual={(id) => session.open_task_workflow(id)}
          />
        ))}
      </>
    );
  };

  const others = detail?.tasks.filter((task) => task.sourceMessageId === undefined) ?? [];
  const owners = detail ? turn_owners(detail.messages) : [];
  const follow = state.followText.conversationId === conversationId ? state.followText.text : "";

  return (
    <section className="conversation-thread" aria-label="Selvane会话">
      <div className="conversation-page-head">
        <strong>{detail?.title || "会话"}</strong>
        <button type="button" onClick={() => navigate(CONVERSATION_FRONT_DOOR)}>
          新对话 <ArrowRightIcon aria-hidden="true" />
        </button>
      </div>
      {state.readError ? (
        <p className="conversation-error" role="alert">
          {state.readError}
          <button type="button" onClick={() => void session.reload_conversation()}>
            重试
          </button>
        </p>
      ) : null}
      {detail ? (
        <>
          <div className="conversation-message-list">
            {detail.messages.map((message, index) => {
              const owner = owners[index];
              return (
                <div
                  key={message.id}
                  className="conversation-turn-part"
                  id={message.role === "user" ? "conversation-turn-" + message.id : undefined}
                >
                  <div className={"conversation-message " + message.role}>
                    <span>{SPEAKERS[message.role] ?? message.role}</span>
                    <PlainTextRuns text={message.text} />
                  </div>
                  {owner ? turn_block(detail, owner) : null}
                </div>
              );
            })}
          </div>
          {others.length > 0 ? (
            <details className="conversation-task-list">
              <summary>
                <strong>其他任务记录</strong>
              </summary>
              {others.map((task) => (
                <div key={task.taskId || task.workflowId}>
                  <span>
                    {capability_name(task.toolId)} · {task_status_label(task.status)}
                  </span>
                  <button type="button" onClick={() => session.open_task_workflow(task.workflowId)}>
                    查看任务 <ArrowRightIcon aria-hidden="true" />
                  </button>
                </div>
              ))}
            </details>
          ) : null}
        </>
      ) : (
        <p className="conversation-workflow-progress">正在读取会话…</p>
      )}
      {state.actionError ? (
        <p className="conversation-error" role="alert">
          {state.actionError}
          {state.recheckOffered || state.pendingConfirmation ? (
            <button type="button" disabled={state.sending || state.confirming} onClick={() => void session.recheck()}>
              按原请求核对
            </button>
          ) : null}
        </p>
      ) : null}
      <ConversationComposer
        id="conversation-followup-input"
        label="继续说明或修改"
        value={follow}
        onChange={(text) => session.set_follow_text(conversationId, text)}
        onSend={() => void session.send_message(follow, conversationId, { composerDraftRaw: follow })}
        placeholder="继续提问或修改刚才的成果……"
        maxLength={10000}
        disabled={anyPending}
        pending={state.sending || state.confirming}
      />
    </section>
  );
}
