import { useRef, useState, type FormEvent } from "react";
import { runtime_status_labels, type RuntimeStatus } from "../shell";
import type { RequestFunction } from "../native/request_client";
import { useSingleFlight } from "../ui/useSingleFlight";
import { read_task_record } from "./results_api";
import { revision_key, type RevisionMemory } from "./revision_key";
import type { TaskRecord } from "./task_record";

const MOST_CHARACTERS = 30_000;

export type RevisionFormProps = {
  task: TaskRecord;
  points: number;
  available: boolean;
  request: RequestFunction;
  onCreated: (task: TaskRecord) => void;
  archiveEnrollment?: string;
  blocked?: boolean;
  onPendingChange: (pending: boolean) => void;
  runtimeStatus: RuntimeStatus | null;
  unavailableReason?: string;
};

/** "修改这份结果": a new task of kind revise made from this one; the original stays. */
export function RevisionForm(props: RevisionFormProps) {
  const { task, points, available, request, onCreated, archiveEnrollment, blocked = false, onPendingChange } = props;
  const [text, setText] = useState("");
  const [error, setError] = useState("");
  const memory = useRef<RevisionMemory>(null);
  const { busy, run } = useSingleFlight();
  const working = busy !== null;
  const pointsWord = runtime_status_labels(props.runtimeStatus).points;

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (blocked || !available || text.trim() === "") return;
    void run(true, async () => {
      onPendingChange(true);
      setError("");
      // A resend of the same text carries the same key, so the service can recognise it.
      const chosen = revision_key(memory.current, text, () => crypto.randomUUID());
      memory.current = chosen;
      try {
        const reply = await request("/tasks", {
          moduleId: task.module_id,
          expectedPoints: points,
          profileId: task.profile_id,
          kind: "revise",
          sourceId: task.id,
          input: { instruction: text },
          ...(archiveEnrollment ? { enrollmentId: archiveEnrollment } : {}),
          idem: chosen.key,
        });
        onCreated(read_task_record(reply));
      } catch (failure) {
        setError(failure instanceof Error && failure.message ? failure.message : "修改暂未提交，请稍后重试。");
      } finally {
        onPendingChange(false);
      }
    });
  };

  return (
    <form className="revision-form" onSubmit={submit} aria-labelledby={"revise-" + task.id}>
      <h3 id={"revise-" + task.id}>修改这份结果</h3>
      <label>
        想修改哪里？
        <textarea
          rows={3}
          required
          maxLength={MOST_CHARACTERS}
          placeholder="例如：句子短一些，语气更像我平时和顾客说话。"
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <p>
        原版会保留，修改后另存为一份新成果。
        {task.enrollment_id && !archiveEnrollment ? "本次修改仅保存到“我的成果”。" : ""}
      </p>
      {available ? null : (
        <p>
          {props.unavailableReason || "当前暂不能生成修改版。"}
          <br />
          原成果仍可查看和导出。
        </p>
      )}
      <button type="submit" className="button" disabled={working || blocked || !available}>
        {working ? (
          <>
            <span className="button-spinner" aria-hidden="true" /> 正在提交修改…
          </>
        ) : (
          `生成修改版 · ${points} ${pointsWord}`
        )}
      </button>
      {error ? <p role="alert">{error}</p> : null}
    </form>
  );
}
