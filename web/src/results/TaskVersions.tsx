import { useEffect, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { format_version_time } from "../ui/formatting";
import { PageBar } from "./PageBar";
import { fetch_versions, type TaskVersion, type VersionPage } from "./results_api";
import { version_status_label } from "./task_status";

function relation_word(relation: unknown): string {
  if (relation === "original") return "初始任务";
  if (relation === "retry") return "重新生成";
  return "修改版本";
}

function VersionItem({
  version,
  shown,
  onOpen,
}: {
  version: TaskVersion;
  shown: boolean;
  onOpen: (id: string) => void;
}) {
  const parent = version.parent_id;
  return (
    <li>
      <strong>{`记录${String(version.number)} · ${relation_word(version.relation)} · ${version_status_label(version.status)}`}</strong>
      <small>{format_version_time(version.created)}</small>
      <div>
        {shown ? (
          <span className="tag">正在查看</span>
        ) : (
          <button type="button" className="text-button" onClick={() => onOpen(version.id)}>
            打开此记录
          </button>
        )}
        {parent ? (
          <button type="button" className="text-button" onClick={() => onOpen(parent)}>
            {(version.relation === "retry" ? "重试自记录" : "修改自记录") + String(version.parent_number ?? "")}
          </button>
        ) : null}
      </div>
    </li>
  );
}

/** The family of a result: the original, its revisions and retries; opening one costs nothing. */
export function TaskVersions({
  taskId,
  request,
  onOpen,
}: {
  taskId: string;
  request: RequestFunction;
  onOpen: (id: string) => void;
}) {
  const [open, setOpen] = useState(false);
  const [page, setPage] = useState(1);
  const [reload, setReload] = useState(0);
  const [reply, setReply] = useState<VersionPage | null>(null);
  const [error, setError] = useState("");

  useEffect(() => {
    if (!open) return;
    let live = true;
    setReply(null);
    setError("");
    fetch_versions(request, taskId, page).then(
      (found) => {
        if (live) setReply(found);
      },
      (failure: unknown) => {
        if (live) setError(failure instanceof Error ? failure.message : String(failure));
      },
    );
    return () => {
      live = false;
    };
  }, [open, request, taskId, page, reload]);

  return (
    <section className="task-versions">
      <button type="button" className="text-button" aria-expanded={open} onClick={() => setOpen(!open)}>
        {open ? "收起版本关系" : "查看原稿与修改版本"}
      </button>
      {open ? (
        <div>
          <h3>这份成果的版本关系</h3>
          <p>查看原稿、分支修改和重试记录，不会重新生成或扣除额度。</p>
          {error ? (
            <div role="alert">
              {error}
              <button type="button" className="text-button" onClick={() => setReload((count) => count + 1)}>
                重新读取版本
              </button>
            </div>
          ) : reply ? (
            <>
              <p>{`共 ${reply.total} 条记录`}</p>
              <ol className="task-version-list">
                {reply.items.map((version) => (
                  <VersionItem key={version.id} version={version} shown={version.id === taskId} onOpen={onOpen} />
                ))}
              </ol>
              <PageBar label="版本翻页" page={reply.page} pages={reply.pages} onPage={setPage} />
            </>
          ) : (
            <p role="status">正在读取版本…</p>
          )}
        </div>
      ) : null}
    </section>
  );
}
