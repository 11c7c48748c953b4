import { useState, type FormEvent } from "react";
import { useSingleFlight } from "../../ui/useSingleFlight";
import { error_message } from "../../native/request_error";
import { StepFieldControl } from "../fields/StepFieldControl";
import type { FormValues } from "../fields/values";
import { billing_texts } from "../api/labels";
import { build_supplement_input, FEEDBACK_KEY, supplement_fields } from "./step_rules";

interface Props {
  toolId: string;
  pending: boolean;
  onSubmit: (input: Record<string, unknown>) => Promise<void>;
  lockedFields?: readonly string[];
  costBilling?: boolean;
}

const TEXT_NOT_SAVED = "补充未保存，请重试。";

/** More material or a correction for the step the workflow waits on; empty fields keep what was
 *  saved. The values stay whatever the outcome, until the host makes a new form. */
export function StepSupplementForm({ toolId, pending, onSubmit, lockedFields = [], costBilling = false }: Props) {
  const [values, setValues] = useState<FormValues>({});
  const [error, setError] = useState("");
  const flight = useSingleFlight();
  const fields = supplement_fields(toolId, lockedFields);

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (pending) return;
    void flight.run(true, async () => {
      setError("");
      try {
        await onSubmit(build_supplement_input(toolId, values, lockedFields, costBilling));
      } catch (failure) {
        setError(error_message(failure, TEXT_NOT_SAVED));
      }
    });
  };

  const feedback = values[FEEDBACK_KEY];
  return (
    <form className="r1-supplement" onSubmit={submit}>
      <h3>补充当前步骤资料</h3>
      <p className="muted">只填写需要补充或纠正的内容，留空保留原资料；原交付清单与已保存步骤不变。</p>
      <fieldset disabled={pending}>
        <div className="r1-field r1-wide">
          <label htmlFor="r1-supplement-feedback">核对与修改意见（选填）</label>
          <textarea
            id="r1-supplement-feedback"
            aria-label="核对与修改意见"
            rows={4}
            value={typeof feedback === "string" ? feedback : ""}
            onChange={(event) => setValues((held) => ({ ...held, [FEEDBACK_KEY]: event.target.value }))}
          />
          <small>{billing_texts(costBilling).feedbackNote}</small>
        </div>
        {fields.map((field) => (
          <StepFieldControl
            key={field.key}
            field={{ ...field, required: false }}
            value={values[field.key]}
            costBilling={costBilling}
            onChange={(value: unknown) => setValues((held) => ({ ...held, [field.key]: value }))}
          />
        ))}
      </fieldset>
      {error ? (
        <p className="error" role="alert">
          {error}
        </p>
      ) : null}
      <button type="submit" className="button" disabled={pending}>
        提交补充并继续当前步骤
      </button>
    </form>
  );
}
