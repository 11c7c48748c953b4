import { useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { useSingleFlight } from "../ui/useSingleFlight";
import { fetch_task, find_retry_record, read_task_record } from "./results_api";
import { has_retry_mark, set_retry_mark } from "./retry_mark";
import { type TaskRecord } from "./task_record";
import { is_record } from "../native/reply_guards";

type RetryLink = { id: string; status: unknown };

function retry_of(task: TaskRecord): RetryLink | undefined {
  const retry = task.retry;
  return is_record(retry) && typeof retry.id === "string" && retry.id !== ""
    ? { id: retry.id, status: retry.status }
    : undefined;
}

function outcome_unknown(failure: unknown): boolean {
  return is_record(failure) || failure instanceof Error
    ? (failure as { outcomeUnknown?: unknown }).outcomeUnknown === true
    : false;
}

function message_of(failure: unknown, fallback: string): string {
  return failure instanceof Error && failure.message ? failure.message : fallback;
}

function retry_line(status: unknown): string {
  if (status === "completed") return "后续重试已完成，可直接查看恢复后的成果。";
  if (status === "failed" || status === "cancelled") return "后续重试仍未完成，请查看最新记录再处理。";
  return "后续重试正在处理，可以查看进度。";
}

function button_label(task: TaskRecord, retry: RetryLink | undefined): string {
  if (retry) return retry.status === "completed" ? "查看恢复后的成果" : "查看最新重试记录";
  if (task.kind === "summary") return "重新生成学习总结";
  if (task.kind === "handbook") return "重新生成结营手册";
  return "用原内容重新生成";
}

export type RetryPanelProps = {
  task: TaskRecord;
  /** The signed-in account, whose retry marks this panel reads. */
  accountId: string;
  request: RequestFunction;
  onQueued: (task: TaskRecord) => void;
  onViewResults: () => void;
  blocked?: boolean;
  onPendingChange: (pending: boolean) => void;
};

/** A failed or cancelled task generated again: at most one retry per task, and a retry whose
 *  submission got no answer is checked, never sent again. */
export function RetryPanel(props: RetryPanelProps) {
  const { task, accountId, request, onQueued, onViewResults, blocked = false, onPendingChange } = props;
  const [uncertain, setUncertain] = useState(() => has_retry_mark(accountId, task.id));
  const [message, setMessage] = useState("");
  const { busy, run } = useSingleFlight();
  const working = busy !== null;
  const retry = retry_of(task);

  const act = (work: () => Promise<void>) => {
    if (blocked) return;
    void run(true, async () => {
      onPendingChange(true);
      setMessage("");
      try {
        await work();
      } finally {
        onPendingChange(false);
      }
    });
  };

  const opened = (record: TaskRecord) => {
    onQueued(record);
    set_retry_mark(accountId, task.id, false);
    setUncertain(false);
  };

  const submit = () =>
    act(async () => {
      try {
        opened(
          retry
            ? await fetch_task(request, retry.id)
            : read_task_record(await request("/tasks/retry", { id: task.id })),
        );
      } catch (failure) {
        if (outcome_unknown(failure)) {
          set_retry_mark(accountId, task.id, true);
          setUncertain(true);
        } else {
          setMessage(message_of(failure, "暂时无法读取结果，请稍后再试。"));
        }
      }
    });

  const check = () =>
    act(async () => {
      try {
        const found = await find_retry_record(request, task.id);
        if (found) opened(found);
        else setMessage("暂时还没有查到这次重试的记录。请稍后再核对；本次核对没有提交新任务。");
      } catch (failure) {
        if (!outcome_unknown(failure)) setMessage(message_of(failure, "暂时无法读取结果，请稍后再试。"));
      }
    });

  if (uncertain) {
    return (
      <section className="retry-panel" aria-labelledby={"retry-" + task.id}>
        <h3 id={"retry-" + task.id}>这次重试结果待确认</h3>
        <p>没有收到提交回执，暂时无法确定是否已生成或扣除额度。先核对记录，不要重复提交。</p>
        <div className="form-footer">
          <button type="button" className="button" disabled={working || blocked} onClick={check}>
            {working ? (
              <>
                <span className="button-spinner" aria-hidden="true" /> 正在核对…
              </>
            ) : (
              "核对这次重试"
            )}
          </button>
          <button type="button" className="button secondary" disabled={working || blocked} onClick={onViewResults}>
            查看我的成果
          </button>
        </div>
        {message ? <p role="status">{message}</p> : null}
        <details>
          <summary>查看原失败记录</summary>
          <p>{task.error || "原任务未完成。"}</p>
          <p>原任务的预留额度已退回。这不代表本次重试的处理结果。</p>
        </details>
      </section>
    );
  }

  return (
    <section className="retry-panel" aria-label="重新生成">
      <p role="status">
        {task.error || "这次生成未完成。"}
        <br />
        本次预留额度已退回，原记录会保留。
      </p>
      {retry ? (
        <p>{retry_line(retry.status)}打开记录不会再次扣除额度。</p>
      ) : (
        <p>
          重新生成会按当前规则预留额度，成功后结算。已有重试任务时会直接打开，不重复预留。
          {task.kind === "summary" || task.kind === "handbook"
            ? "使用目前已保存的课程资料重新生成。"
            : "使用原来提交的内容和当前门店资料重新生成。"}
        </p>
      )}
      <button type="button" className="button" disabled={working || blocked} onClick={submit}>
        {working ? (
          <>
            <span className="button-spinner" aria-hidden="true" /> {retry ? "正在打开…" : "正在提交…"}
          </>
        ) : (
          button_label(task, retry)
        )}
      </button>
      {message ? <p role="alert">{message}</p> : null}
    </section>
  );
}
