import { useState } from "react";
import { billing_texts } from "../api/labels";
import type { WorkflowRecord, WorkflowStep } from "../api/records";
import { rewrite_key } from "./guided_memory";
import { useGuidedPage } from "./page_context";
import { useTaskCreation } from "./use_task_creation";
import { is_cost_billed, rewrite_body } from "./workflow_actions";

interface Props {
  workflow: WorkflowRecord;
  step: WorkflowStep;
  onClose: () => void;
}

/** A rewrite of one step's result as a new task. Its body is kept by workflow and step until
 *  its outcome is known, so leaving and coming back offers only the re-check, never a second send. */
export function RewritePanel({ workflow, step, onClose }: Props) {
  const page = useGuidedPage();
  const { locked, memory } = page;
  const [instruction, setInstruction] = useState("");
  const send = useTaskCreation();
  const key = rewrite_key(workflow.id, step.taskId);
  const stored = memory.pendingCreates[key];

  const confirm = () => {
    if (locked || stored || instruction.trim() === "") return;
    const body = rewrite_body(workflow, step, instruction);
    memory.setPendingCreates((held) => ({ ...held, [key]: body }));
    void send(body, key, false, false).then(onClose, () => undefined);
  };

  return (
    <section className="panel r1-rewrite" aria-labelledby="r1-rewrite-heading">
      <h2 id="r1-rewrite-heading">改写已有结果</h2>
      <p className="muted">{billing_texts(is_cost_billed(workflow)).rewriteNote}</p>
      {stored && !page.unknown ? (
        <div className="r1-callout" role="status">
          <strong>上次改写结果尚未确认</strong>
          <p>请按原请求核对，勿再提交同一改写。</p>
          <button
            type="button"
            className="button secondary"
            disabled={page.pending}
            onClick={() => void send(stored, key, true, false).then(onClose, () => undefined)}
          >
            按原请求核对结果
          </button>
        </div>
      ) : null}
      <label className="r1-field">
        <span>修改要求</span>
        <textarea
          aria-label="修改要求"
          value={instruction}
          disabled={locked || Boolean(stored)}
          onChange={(event) => setInstruction(event.target.value)}
        />
      </label>
      <button
        type="button"
        className="button"
        disabled={locked || Boolean(stored) || instruction.trim() === ""}
        onClick={confirm}
      >
        确认改写这份结果
      </button>
      <button type="button" className="button secondary" disabled={locked} onClick={onClose}>
        取消本次改写
      </button>
    </section>
  );
}
