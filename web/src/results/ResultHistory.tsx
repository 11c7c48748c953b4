import { memo, useEffect, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { LabeledField } from "../ui/LabeledField";
import { SearchIcon } from "../ui/icons";
import { SingleSelect } from "../ui/SingleSelect";
import { format_local_time } from "../ui/formatting";
import { PageBar } from "./PageBar";
import { result_origin_text } from "./result_origin_text";
import { fetch_history, type HistoryPage } from "./results_api";
import type { TaskRecord, ToolRecord } from "./task_record";
import {
  HISTORY_STATUS_LABELS,
  history_entry_failed,
  history_entry_status,
  history_entry_title,
  is_in_progress,
} from "./task_status";

const DEBOUNCE_MS = 250;
const REFRESH_MS = 5_000;

export type Profile = { id: string; name?: unknown };

type ListState = { query: string; status: string; page: number };

function entry_tail(entry: TaskRecord): string {
  const tail = [entry.kind === "revise" ? "修改版本" : "", result_origin_text(entry)].filter(Boolean).join(" · ");
  return tail || "任务记录";
}

function profile_name(profiles: readonly Profile[], id: unknown): string {
  const name = profiles.find((profile) => profile.id === id)?.name;
  return typeof name === "string" ? name : "";
}

// A refresh brings the very records of the entries that did not change: their rows are not drawn again.
const HistoryEntry = memo(function HistoryEntry({
  entry,
  modules,
  profiles,
  open,
}: {
  entry: TaskRecord;
  modules: readonly ToolRecord[];
  profiles: readonly Profile[];
  open: (entry: TaskRecord) => void;
}) {
  const failed = history_entry_failed(entry);
  return (
    <button type="button" onClick={() => open(entry)}>
      <div>
        <strong>{history_entry_title(entry, modules)}</strong>
        <small>
          {[format_local_time(entry.created), profile_name(profiles, entry.profile_id), entry_tail(entry)].join(" · ")}
        </small>
      </div>
      <span className={failed ? "tag danger" : "tag"}>{history_entry_status(entry)}</span>
    </button>
  );
});

/** "我的成果": every task of the member, searchable, filtered by status and paged; entries still in
 *  progress refresh themselves while the list is shown. */
export function ResultHistory({
  request,
  modules,
  profiles,
  open,
  visible = true,
}: {
  request: RequestFunction;
  modules: readonly ToolRecord[];
  profiles: readonly Profile[];
  open: (entry: TaskRecord) => void;
  visible?: boolean;
}) {
  // Kept while a result is open over the list (it stays mounted, hidden); gone with the view.
  const [list, setList] = useState<ListState>({ query: "", status: "all", page: 1 });
  const { query, status, page } = list;
  const [refresh, setRefresh] = useState(0);
  const [reply, setReply] = useState<HistoryPage | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState("");

  useEffect(() => {
    if (!visible) return;
    let live = true;
    setLoading(true);
    setError("");
    const timer = window.setTimeout(() => {
      fetch_history(request, { query, status, page }).then(
        (found) => {
          if (!live) return;
          setReply(found);
          setLoading(false);
        },
        (failure: unknown) => {
          if (!live) return;
          setError(failure instanceof Error ? failure.message : String(failure));
          setLoading(false);
        },
      );
    }, DEBOUNCE_MS);
    return () => {
      live = false;
      window.clearTimeout(timer);
    };
  }, [request, query, status, page, refresh, visible]);

  // One refresh timer after each good reply, only while an entry is still in progress.
  const refreshing =
    visible && !loading && error === "" && (reply?.items ?? []).some((entry) => is_in_progress(entry.status));
  useEffect(() => {
    if (!refreshing) return;
    const timer = window.setTimeout(() => setRefresh((count) => count + 1), REFRESH_MS);
    return () => window.clearTimeout(timer);
  }, [refreshing, reply]);

  const change = (next: Partial<ListState>) => setList((previous) => ({ ...previous, ...next }));
  const filtered = query !== "" || status !== "all";

  let body;
  if (error) {
    body = (
      <div className="error" role="alert">
        <span>{error}</span>
        <button type="button" className="text-button" onClick={() => setRefresh((count) => count + 1)}>
          重试
        </button>
      </div>
    );
  } else if (loading || reply === null) {
    body = <p role="status">正在查找成果…</p>;
  } else {
    body = (
      <>
        <p aria-live="polite">{`共 ${reply.total} 条记录`}</p>
        {reply.items.length > 0 ? (
          <div className="result-list history-results">
            {reply.items.map((entry) => (
              <HistoryEntry key={entry.id} entry={entry} modules={modules} profiles={profiles} open={open} />
            ))}
          </div>
        ) : (
          <p className="empty">
            {filtered ? "没有找到符合条件的成果，请更换关键词或状态。" : "还没有提交任务，先从全部能力开始。"}
          </p>
        )}
        <PageBar label="成果翻页" page={reply.page} pages={reply.pages} onPage={(next) => change({ page: next })} />
      </>
    );
  }

  return (
    <section className="result-history">
      <div className="tools-toolbar">
        <label className="search">
          <SearchIcon width={18} aria-hidden="true" />
          <input
            type="search"
            aria-label="搜索成果"
            placeholder="搜索工具、账号档案或成果内容"
            value={query}
            onChange={(event) => change({ query: event.target.value, page: 1 })}
          />
          {query !== "" ? (
            <button type="button" onClick={() => change({ query: "", page: 1 })}>
              清除
            </button>
          ) : null}
        </label>
        <LabeledField label="成果状态" className="choice">
          <SingleSelect value={status} onChange={(event) => change({ status: event.target.value, page: 1 })}>
            <option value="all">全部状态</option>
            {Object.entries(HISTORY_STATUS_LABELS).map(([key, label]) => (
              <option key={key} value={key}>
                {label}
              </option>
            ))}
          </SingleSelect>
        </LabeledField>
      </div>
      {body}
    </section>
  );
}
