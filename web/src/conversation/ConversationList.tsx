import { useCallback, useMemo } from "react";
import { CONVERSATION_FRONT_DOOR } from "../shell";
import { ArrowRightIcon } from "../ui/icons";
import { move_among } from "../ui/lists/list_keys";
import { WindowedEntries } from "../ui/lists/WindowedEntries";
import { conversation_route } from "./conversation_paths";
import type { ConversationSession } from "./conversation_session";
import type { PageState } from "./page_state";

/** The conversation's date with month, day, hour and minute on a 24-hour clock. */
export function format_conversation_time(value: unknown): string {
  const date = new Date(typeof value === "number" || typeof value === "string" ? value : Number.NaN);
  if (Number.isNaN(date.getTime())) return "";
  return date.toLocaleString("zh-CN", {
    month: "numeric",
    day: "numeric",
    hour: "2-digit",
    minute: "2-digit",
    hour12: false,
  });
}

interface Props {
  session: ConversationSession;
  state: PageState;
  navigate: (path: string) => void;
}

/** The history of conversations with a search over their titles; a long one drawn near the view,
 *  the arrow keys, Home and End moving among its rows. */
export function ConversationList({ session, state, navigate }: Props) {
  const term = state.search.trim();
  const rows = useMemo(() => state.list.filter((summary) => summary.title.includes(term)), [state.list, term]);
  // A row is one line, its title cut short: its title is what drawing it costs.
  const lengths = useMemo(() => rows.map((summary) => summary.title.length), [rows]);
  const row = useCallback(
    (index: number) => {
      const summary = rows[index];
      return (
        <button type="button" onClick={() => navigate(conversation_route(summary.id))}>
          <span>
            <strong>{summary.title}</strong>
            <small>{format_conversation_time(summary.updated)}</small>
          </span>
          <ArrowRightIcon aria-hidden="true" />
        </button>
      );
    },
    [navigate, rows],
  );
  return (
    <section className="conversation-list-page" aria-label="历史会话">
      <div className="conversation-page-head">
        <div>
          <p>Selvane会话</p>
          <h1>历史记录</h1>
        </div>
        <button type="button" onClick={() => navigate(CONVERSATION_FRONT_DOOR)}>
          新对话 <ArrowRightIcon aria-hidden="true" />
        </button>
      </div>
      <label className="conversation-list-search">
        搜索会话
        <input
          type="search"
          placeholder="按任务内容搜索"
          value={state.search}
          onChange={(event) => session.set_search(event.target.value)}
        />
      </label>
      {state.readError ? (
        <p className="error conversation-error" role="alert">
          {state.readError}
          <button type="button" onClick={() => void session.reload_list()}>
            重新读取
          </button>
        </p>
      ) : null}
      {rows.length > 0 ? (
        <WindowedEntries
          as="div"
          className="conversation-list-rows"
          lengths={lengths}
          entry={row}
          on_key={move_among}
        />
      ) : null}
      {!state.listLoaded ? <p className="conversation-empty">正在读取历史记录…</p> : null}
      {state.listLoaded && state.list.length === 0 && !state.readError ? (
        <p className="conversation-empty">还没有会话。回到首页，说出想完成的门店任务。</p>
      ) : null}
      {term !== "" && state.list.length > 0 && rows.length === 0 ? (
        <p className="conversation-empty">没有找到匹配的会话，请试试其他关键词。</p>
      ) : null}
      <button type="button" className="conversation-results-link" onClick={() => navigate("/results")}>
        查看已保存的全部成果 <ArrowRightIcon aria-hidden="true" />
      </button>
    </section>
  );
}
