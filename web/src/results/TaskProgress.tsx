import { useEffect, useState } from "react";
import { useSingleFlight } from "../ui/useSingleFlight";
import { is_in_progress } from "./task_status";

const LONG_WAIT_SECONDS = 30;

const HEADINGS: Readonly<Record<string, string>> = {
  queued: "正在排队，请稍候",
  checking: "正在检查生成结果",
};

/** Seconds since the component appeared, ticking once a second. */
function useSecondsShown(): number {
  const [seconds, setSeconds] = useState(0);
  useEffect(() => {
    const timer = window.setInterval(() => setSeconds((value) => value + 1), 1_000);
    return () => window.clearInterval(timer);
  }, []);
  return seconds;
}

function Waiting({ status }: { status: string }) {
  const seconds = useSecondsShown();
  return (
    <div className="task-progress" aria-busy="true">
      <span className="spinner" aria-hidden="true" />
      <h3 aria-live="polite">{HEADINGS[status] ?? "正在生成，请稍候"}</h3>
      <p>请勿重复提交。可以继续浏览，稍后从“我的成果”查看。</p>
      {seconds >= LONG_WAIT_SECONDS ? <p>这次等待较久，任务仍在处理中。</p> : null}
    </div>
  );
}

function CancelControl({ onCancel }: { onCancel: () => Promise<void> }) {
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState("");
  const { busy, run } = useSingleFlight();
  const cancelling = busy !== null;

  const confirm = () =>
    run(true, async () => {
      setError("");
      try {
        await onCancel();
        setConfirming(false);
      } catch {
        // Whatever went wrong, the task's real state comes from the next read.
        setError("取消结果尚未确认，请重新读取进度后核对。");
      }
    });

  if (!confirming) {
    return (
      <button type="button" className="button secondary" onClick={() => setConfirming(true)}>
        取消本次生成
      </button>
    );
  }
  return (
    <div className="task-cancel" role="group" aria-label="取消本次生成">
      <p>确认取消这次生成？取消成功会退回本次预留额度；若已经完成，将保留成果并正常结算。</p>
      <div className="form-footer">
        <button type="button" className="button secondary" disabled={cancelling} onClick={() => setConfirming(false)}>
          继续等待
        </button>
        <button type="button" className="button" disabled={cancelling} onClick={() => void confirm()}>
          {cancelling ? "正在取消…" : "确认取消生成"}
        </button>
      </div>
      {error ? <p role="alert">{error}</p> : null}
    </div>
  );
}

/** What a task in progress shows: a busy block with its cancellation, or, when its progress
 *  could not be read, the way to read it again without resubmitting. */
export function TaskProgress({
  status,
  unavailable = false,
  onRetry,
  onCancel,
}: {
  status: string;
  unavailable?: boolean;
  onRetry: () => void;
  onCancel?: () => Promise<void>;
}) {
  if (unavailable) {
    return (
      <div className="task-progress" role="status">
        <h3>暂时无法读取进度</h3>
        <p>尚未确认是否生成完成，请重新读取进度，不要重复提交。</p>
        <button type="button" className="button secondary" onClick={onRetry}>
          重新读取进度
        </button>
      </div>
    );
  }
  if (!is_in_progress(status)) return null;
  return (
    <>
      <Waiting status={status} />
      {onCancel ? <CancelControl onCancel={onCancel} /> : null}
    </>
  );
}
