import type { TaskRecord } from "./task_record";

/** Above a revised result: its tag and the way back to the version it was made from. */
export function RevisionNote({ task, onOpenSource }: { task: TaskRecord; onOpenSource: (id: string) => void }) {
  if (task.kind !== "revise") return null;
  const source = task.source_id;
  return (
    <p className="result-revise-note">
      <span className="tag">修改版</span>
      {source ? (
        <button type="button" className="text-button" onClick={() => onOpenSource(source)}>
          查看修改前版本
        </button>
      ) : null}
    </p>
  );
}
