import { useState } from "react";
import { capability_name } from "../workflow/api/workflow_records";
import { ArrowRightIcon } from "../ui/icons";
import type { ConversationDetail, ConversationMessage, PreparedSource } from "./conversation_records";
import type { ConversationSession } from "./conversation_session";
import { invalidated_entry_key } from "./conversation_storage";
import {
  ContentBiasOptions,
  ConversationModeLabels,
  conversation_field_label,
  count_hint,
  decision_facts,
  initial_topic_count,
  is_cost_conversation,
  matrix_accounts,
  mismatch_text,
  prepared_count,
  provided_scope,
  start_button_label,
  TOPIC_CAPABILITY,
  usage_rule_text,
  type PanelInputs,
} from "./decision_rules";
import { any_pending, type PageState } from "./page_state";
import { QuestionCard } from "./QuestionCard";

interface Props {
  session: ConversationSession;
  state: PageState;
  detail: ConversationDetail;
  message: ConversationMessage;
}

function SavedSourceList({ sources, capability }: { sources: readonly PreparedSource[]; capability: string | null }) {
  return (
    <div className="conversation-prepared-sources" role="group" aria-label="本次引用的已保存成果">
      {sources.map((source, index) => (
        <details key={index}>
          <summary>
            {conversation_field_label(source.key, capability ?? undefined)} · 已保存来源 {index + 1}
          </summary>
          <p className="conversation-prepared-source-content">{source.content}</p>
        </details>
      ))}
    </div>
  );
}

/** The decision of the latest user message: its question, its choices, or the task to confirm and start. */
export function DecisionPanel({ session, state, detail, message }: Props) {
  const decision = message.decision!;
  const [inputs, setInputs] = useState<PanelInputs>(() => ({
    chosenCandidate: null,
    topicCount: initial_topic_count(decision, message.text),
    bias: "",
    usedTopics: "",
  }));
  const change = (part: Partial<PanelInputs>) => setInputs((held) => ({ ...held, ...part }));
  const facts = decision_facts(detail, message, decision, state.scopeCatalog, inputs);
  const prepared = decision.prepared;
  const anyPending = any_pending(state);
  const busy = state.sending || state.confirming;
  const invalidated = state.invalidated[invalidated_entry_key(detail.id, message.id)];
  const question = decision.question;
  const topicTask = facts.capability === TOPIC_CAPABILITY && facts.mode !== "rewrite";
  const preparedCount = prepared_count(decision);
  const cost = is_cost_conversation(detail, state.scopeCatalog);

  const confirmation = () => {
    if (facts.live) {
      return facts.positioningReturn ? (
        <>
          <p className="conversation-submitted">定位候选已保存。继续选择并确认生效后，将返回原任务。</p>
          <button
            type="button"
            className="button"
            disabled={busy || anyPending}
            onClick={() => void session.continue_saved_positioning()}
          >
            继续确认原任务定位 <ArrowRightIcon aria-hidden="true" />
          </button>
        </>
      ) : (
        <p className="conversation-submitted">这条需求已提交。原成果保留，可以在下方继续说明修改。</p>
      );
    }
    const scope = prepared ? provided_scope(prepared, facts.capability) : undefined;
    const startDisabled = busy || anyPending || !facts.canStart || facts.countBlocks;
    return (
      <>
        {topicTask ? (
          <div className="conversation-count-row">
            {preparedCount === undefined ? (
              <label>
                选题数量
                <input
                  type="number"
                  min={1}
                  max={200}
                  step={1}
                  value={Number.isNaN(inputs.topicCount) ? "" : inputs.topicCount}
                  onChange={(event) => change({ topicCount: event.target.valueAsNumber })}
                />
              </label>
            ) : (
              <p>
                已按原需求确认 <strong>{preparedCount} 条</strong>
              </p>
            )}
          </div>
        ) : null}
        {!prepared && facts.mismatch ? (
          <p className="conversation-missing" role="alert">
            {mismatch_text(facts.reading)}
          </p>
        ) : null}
        <p className="conversation-rule">
          {usage_rule_text(prepared, facts.mode, facts.capability ?? "", cost)}提交时仍由后台核对账号权限和资料。
        </p>
        {prepared?.usage && prepared.usage.policyKey !== "actual-model-cost-v1" ? (
          <p className="conversation-rule">
            {prepared.usage.remaining === null
              ? "当前次数以服务端提交时核对为准。"
              : "当前可用 " + prepared.usage.remaining + " 次；提交时重新核对。"}
          </p>
        ) : null}
        {prepared && scope ? (
          <details className="conversation-optional">
            <summary>本次已核对资料范围</summary>
            <p>
              当前会话涉及 {prepared.sourceMessageIds.length} 轮需求与答复；
              {scope.fields.length > 0 ? "已提供：" + scope.fields.join("、") + "。" : ""}
              {scope.materials !== 0 ? "另有 " + scope.materials + " 份文字材料。" : ""}
              {cost ? "经营资料以服务端当前确认版本为准。" : "门店档案和定位以服务端当前确认版本为准。"}
            </p>
          </details>
        ) : null}
        {prepared && prepared.selectedSources.length > 0 ? (
          <SavedSourceList sources={prepared.selectedSources} capability={facts.capability} />
        ) : null}
        {topicTask ? (
          <details className="conversation-optional">
            <summary>补充要求（选填）</summary>
            <div className="conversation-task-fields">
              <label>
                内容偏向
                <select value={inputs.bias} onChange={(event) => change({ bias: event.target.value })}>
                  {ContentBiasOptions.map((option) => (
                    <option key={option.value} value={option.value}>
                      {option.label}
                    </option>
                  ))}
                </select>
              </label>
              <label>
                已经使用过的选题
                <textarea
                  rows={3}
                  placeholder="填写真实已拍选题，避免重复"
                  value={inputs.usedTopics}
                  onChange={(event) => change({ usedTopics: event.target.value })}
                />
              </label>
            </div>
          </details>
        ) : null}
        {!facts.canStart ? (
          <p className="conversation-missing">{facts.access?.reason ?? "当前账号尚不能使用此任务方式。"}</p>
        ) : null}
        {!prepared && facts.capability !== TOPIC_CAPABILITY && facts.mode !== "rewrite" ? (
          <p className="conversation-missing">当前服务版本还未准备好这项聊天任务，请从次级能力入口手动填写。</p>
        ) : null}
        <button
          type="button"
          className="button"
          disabled={startDisabled}
          onClick={() => void session.start_task(inputs)}
        >
          {start_button_label(facts.mode)} <ArrowRightIcon aria-hidden="true" />
        </button>
      </>
    );
  };

  const chosen =
    facts.capability !== null &&
    (decision.status === "selected" || (decision.status === "ambiguous" && inputs.chosenCandidate !== null));
  return (
    <section className="conversation-decision" aria-label="任务确认">
      {invalidated ? (
        <>
          <p>
            {invalidated === "profile" ? "门店资料已保存" : "定位已生效"}
            ，这轮追问不能再提交。请读取最新会话后继续说明需求。
          </p>
          <button type="button" className="button secondary" onClick={() => void session.reload_conversation()}>
            重新读取会话
          </button>
        </>
      ) : null}
      {!invalidated && question ? (
        <QuestionCard
          key={message.id + ":" + question.key}
          question={question}
          toolId={facts.capability}
          profileDraft={prepared?.profileDraft}
          matrixAccounts={matrix_accounts(detail, state.scopeCatalog, cost)}
          costBilling={cost}
          pending={busy || anyPending}
          onAnswer={(answer) => session.answer(answer)}
        />
      ) : null}
      {!invalidated && !question && decision.status === "ambiguous" ? (
        <>
          <h3>先选要完成的任务</h3>
          <div className="conversation-candidates">
            {decision.candidates.map((candidate) => (
              <button
                key={candidate}
                type="button"
                aria-pressed={candidate === facts.capability}
                onClick={() => change({ chosenCandidate: candidate })}
              >
                {capability_name(candidate)}
              </button>
            ))}
          </div>
        </>
      ) : null}
      {!invalidated && decision.status === "unsupported" ? (
        <>
          <h3>还没有可靠匹配的能力</h3>
          <p>{decision.reason}</p>
          <button type="button" className="button secondary" onClick={() => session.open_all()}>
            查看全部能力
          </button>
        </>
      ) : null}
      {!invalidated && !question && decision.status === "needs_input" ? (
        decision.missingFields.includes("count") ? (
          <p className="conversation-missing">{count_hint(decision, true)}</p>
        ) : (
          <>
            <h3>还需要核对资料</h3>
            <p className="conversation-missing">
              待补充：{decision.missingFields.map((key) => conversation_field_label(key, decision.toolId)).join("、")}
            </p>
            <p>可继续在聊天里说明，或从次级能力入口手动填写。</p>
          </>
        )
      ) : null}
      {!invalidated && !question && chosen ? (
        <>
          <h3 className="conversation-confirmation-heading">
            {capability_name(facts.capability!)}
            <span>{ConversationModeLabels[facts.mode] ?? facts.mode}</span>
          </h3>
          {confirmation()}
        </>
      ) : null}
    </section>
  );
}
