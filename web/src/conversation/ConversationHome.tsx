import { useEffect, useState } from "react";
import { ArrowRightIcon, ClockIcon } from "../ui/icons";
import { ConversationComposer } from "./ConversationComposer";

export const TaskExamples = [
  "为我的门店做3条下周可拍的短视频选题",
  "根据已确认的门店定位，写一条短视频口播稿",
  "我有最近7天的视频数据，帮我分析下一步怎么调整",
] as const;

const GUIDE_PREFIX = "selvane-first-guide:";
const HOME_INPUT = "conversation-home-input";
export const OPEN_GUIDE_EVENT = "selvane-open-first-guide";

export interface ScopeOption {
  key: string;
  label: string;
}

export interface ConversationHomeProps {
  accountId: string;
  draft: string;
  onDraftChange: (text: string) => void;
  onSend: (text: string) => void;
  scopes?: readonly ScopeOption[];
  selectedScope?: string;
  onScopeChange?: (key: string) => void;
  /** Opens the history list of conversations. */
  onOpenHistory: () => void;
  canSend?: boolean;
  pending?: boolean;
  costBilling?: boolean;
}

function guide_dismissed(accountId: string): boolean {
  try {
    return localStorage.getItem(GUIDE_PREFIX + accountId) === "dismissed";
  } catch {
    return false;
  }
}

function dismiss_guide(accountId: string): void {
  try {
    localStorage.setItem(GUIDE_PREFIX + accountId, "dismissed");
  } catch {
    // The guide is hidden for this view all the same.
  }
}

function focus_input(): void {
  document.getElementById(HOME_INPUT)?.focus();
}

/** The front door of conversations: the way into their history, the question, three starters, a
 *  first-use guide and the composer of the first message. It sends nothing itself. */
export function ConversationHome(props: ConversationHomeProps) {
  const { accountId, draft, onDraftChange, onSend, scopes = [], selectedScope = "", onScopeChange } = props;
  const { onOpenHistory, canSend = true, pending = false, costBilling = false } = props;
  const [guide, setGuide] = useState(() => ({ accountId, shown: !guide_dismissed(accountId) }));
  const [editing, setEditing] = useState(false);
  const guideShown = guide.accountId === accountId ? guide.shown : !guide_dismissed(accountId);

  useEffect(() => {
    const open = (event: Event) => {
      const detail = (event as CustomEvent<{ accountId?: unknown } | null>).detail;
      if (detail?.accountId === accountId) setGuide({ accountId, shown: true });
    };
    window.addEventListener(OPEN_GUIDE_EVENT, open);
    return () => window.removeEventListener(OPEN_GUIDE_EVENT, open);
  }, [accountId]);

  const hide_guide = () => {
    dismiss_guide(accountId);
    setGuide({ accountId, shown: false });
  };
  const use_example = (text: string) => {
    onDraftChange(text);
    focus_input();
  };
  const scopeLabel = costBilling ? "目标平台" : "当前门店与账号";

  return (
    <section
      className={editing ? "conversation-home conversation-home-editing" : "conversation-home"}
      aria-label="Selvane对话首页"
    >
      <button type="button" className="text-button conversation-history-link" onClick={onOpenHistory}>
        <ClockIcon aria-hidden="true" />
        历史记录
      </button>
      <div className="conversation-home-main">
        <h1>今天想做什么？</h1>
        <div className="conversation-starters" role="group" aria-label="任务示例">
          {TaskExamples.map((example) => (
            <button key={example} type="button" onClick={() => use_example(example)}>
              <span>{example}</span>
              <ArrowRightIcon aria-hidden="true" />
            </button>
          ))}
        </div>
        {guideShown ? (
          <div className="conversation-first-guide" role="group" aria-label="第一次制作引导">
            <span>第一次使用？可以从选题开始。</span>
            <button
              type="button"
              onClick={() => {
                hide_guide();
                use_example(TaskExamples[0]);
              }}
            >
              开始制作
            </button>
            <button type="button" onClick={hide_guide}>
              跳过
            </button>
          </div>
        ) : null}
      </div>
      {!canSend && !pending ? (
        <p className="conversation-unavailable" role="status">
          当前暂时无法发送。已填写内容会保留；可在侧栏“更多”中查看全部能力。
        </p>
      ) : null}
      <div
        className="conversation-input-dock"
        onFocus={(event) => {
          if (event.target instanceof HTMLTextAreaElement) setEditing(true);
        }}
        onBlur={(event) => {
          if (event.target instanceof HTMLTextAreaElement) setEditing(false);
        }}
      >
        {scopes.length > 0 ? (
          <label className="conversation-context-bar">
            <span>{scopeLabel}</span>
            <select
              aria-label={scopeLabel}
              value={selectedScope}
              onChange={(event) => onScopeChange?.(event.target.value)}
            >
              {scopes.map((scope) => (
                <option key={scope.key} value={scope.key}>
                  {scope.label}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <ConversationComposer
          id={HOME_INPUT}
          label="描述你的任务"
          value={draft}
          onChange={onDraftChange}
          onSend={() => onSend(draft.trim())}
          placeholder="例如：为门店做3条下周短视频选题…"
          maxLength={4000}
          disabled={!canSend}
          pending={pending}
        />
      </div>
    </section>
  );
}
