import { useCallback } from "react";
import { useAccount, useCurrentTask, useNavigate, useRequests, useSetCurrentTask } from "../shell";
import { ResultHistory, type Profile } from "./ResultHistory";
import type { TaskRecord, ToolRecord } from "./task_record";

/** "我的成果" with its list; it stays mounted, hidden, while a result is open over it. */
export default function HistoryListView() {
  const snapshot = useAccount();
  const current = useCurrentTask();
  const { shell_request } = useRequests();
  const navigate = useNavigate();
  const setCurrentTask = useSetCurrentTask();

  const open = useCallback(
    (entry: TaskRecord) => {
      setCurrentTask(entry);
      navigate("/results/" + encodeURIComponent(entry.id));
    },
    [setCurrentTask, navigate],
  );

  return (
    <>
      <div className="page-heading">
        <h1>我的成果</h1>
        <p>每一次提交和修改，都能在这里找回。</p>
      </div>
      <ResultHistory
        request={shell_request}
        modules={(snapshot.modules ?? []) as ToolRecord[]}
        profiles={(snapshot.profiles ?? []) as Profile[]}
        open={open}
        visible={current === null}
      />
    </>
  );
}
