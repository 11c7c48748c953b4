import { useState, type FormEvent } from "react";
import { error_message } from "../native/request_error";
import type { WorkflowRecord, WorkflowStep } from "../workflow/api/records";
import { StepFieldControl } from "../workflow/fields/StepFieldControl";
import type { FormValues } from "../workflow/fields/values";
import { is_cost_billed } from "../workflow/page/workflow_actions";
import { build_supplement_input, FEEDBACK_KEY, locked_supplement_fields } from "../workflow/steps/step_rules";
import { supplement_form_fields } from "./workflow_card_rules";

interface Props {
  workflow: WorkflowRecord;
  step: WorkflowStep;
  locked: boolean;
  onSend: (input: Record<string, unknown>) => Promise<void>;
}

/** Missing material or a correction for the step the workflow waits on. */
export function ConversationSupplementForm({ workflow, step, locked, onSend }: Props) {
  const [values, setValues] = useState<FormValues>({});
  const [error, setError] = useState("");
  const cost = is_cost_billed(workflow);
  const fields = supplement_form_fields(workflow, step);
  const feedback = values[FEEDBACK_KEY];

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (locked) return;
    let input: Record<string, unknown>;
    try {
      input = build_supplement_input(step.toolId, values, locked_supplement_fields(workflow), cost);
    } catch (failure) {
      setError(error_message(failure, "请补充真实资料或修改意见。"));
      return;
    }
    setError("");
    try {
      await onSend(input);
    } catch (failure) {
      setError(error_message(failure, "补充尚未保存，请按原请求核对。"));
    }
  };

  return (
    <form className="conversation-workflow-supplement" onSubmit={(event) => void submit(event)}>
      <h4>{workflow.state === "needs_review" ? "核对这一步的内容" : "补充这一步的资料"}</h4>
      <p>只填写当前缺少的真实资料或具体修改意见；已保存内容保留。</p>
      {fields.length > 0 ? (
        <div className="conversation-workflow-fields">
          {fields.map((field) => (
            <StepFieldControl
              key={field.key}
              field={{ ...field, required: false }}
              value={values[field.key]}
              costBilling={cost}
              onChange={(value) => setValues((held) => ({ ...held, [field.key]: value }))}
            />
          ))}
        </div>
      ) : null}
      <label>
        修改与核对意见（选填）
        <textarea
          rows={3}
          maxLength={5000}
          placeholder="例如：请删去未核实的经历，并按我提供的实际材料修改"
          value={typeof feedback === "string" ? feedback : ""}
          onChange={(event) => setValues((held) => ({ ...held, [FEEDBACK_KEY]: event.target.value }))}
        />
      </label>
      {error ? (
        <p className="conversation-error" role="alert">
          {error}
        </p>
      ) : null}
      <button type="submit" className="button" disabled={locked}>
        提交补充并继续当前步骤
      </button>
    </form>
  );
}
