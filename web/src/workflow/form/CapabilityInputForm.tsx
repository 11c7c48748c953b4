import { type FormEvent, useRef, useState } from "react";
import { ErrorAlert } from "../../ui/ErrorAlert";
import { useSingleFlight } from "../../ui/useSingleFlight";
import { CAPABILITY_UNAVAILABLE_TEXT, capability_defaults, capability_fields } from "../fields/metadata";
import { StepFieldControl } from "../fields/StepFieldControl";
import type { FormValues, OfferedAccount } from "../fields/values";
import { build_capability_input, type CapabilityInput } from "./value_rules";

export interface CapabilityInputFormProps {
  toolId: string;
  /** The host's sending step; a failure's message is shown in the form. */
  onSubmit: (input: CapabilityInput) => Promise<void>;
  /** The host is busy or waits for the outcome of an earlier operation. */
  pending?: boolean;
  /** Why the form may not be sent now. */
  disabledReason?: string;
  /** Laid over the capability's defaults, key by key, when the form is created. */
  initialValues?: FormValues;
  onDraftChange?: (values: FormValues) => void;
  matrixAccounts?: readonly OfferedAccount[];
  costBilling?: boolean;
}

const SEND_FAILED = "提交未完成，请保留填写并重试。";

/** The facts one capability needs, checked rule by rule and handed to the host as task input.
 *  The host creates a new form (a new `key`) when scope, capability, mode or profile version change. */
export function CapabilityInputForm({
  toolId,
  onSubmit,
  pending = false,
  disabledReason,
  initialValues,
  onDraftChange,
  matrixAccounts = [],
  costBilling = false,
}: CapabilityInputFormProps) {
  const [values, set_values] = useState<FormValues>(() => ({ ...capability_defaults(toolId), ...initialValues }));
  const latest = useRef(values);
  const [error, set_error] = useState("");
  const flight = useSingleFlight();
  const fields = capability_fields(toolId);

  if (fields.length === 0) {
    return (
      <p className="r1-callout" role="status">
        {CAPABILITY_UNAVAILABLE_TEXT}
      </p>
    );
  }

  const change = (key: string, value: unknown) => {
    const next = { ...latest.current, [key]: value };
    latest.current = next;
    set_values(next);
    onDraftChange?.(next);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (pending || disabledReason) return;
    void flight.run(true, async () => {
      set_error("");
      let built: CapabilityInput;
      try {
        built = build_capability_input(toolId, latest.current, costBilling);
      } catch (failure) {
        set_error((failure as Error).message);
        return;
      }
      try {
        await onSubmit(built);
      } catch (failure) {
        set_error((failure as Error)?.message || SEND_FAILED);
      }
    });
  };

  return (
    <form onSubmit={submit}>
      <fieldset disabled={pending}>
        <div className="r1-form-grid">
          {fields.map((field) => (
            <StepFieldControl
              key={field.key}
              field={field}
              value={values[field.key]}
              onChange={(value) => change(field.key, value)}
              matrixAccounts={matrixAccounts}
              costBilling={costBilling}
            />
          ))}
        </div>
      </fieldset>
      <ErrorAlert text={error} />
      {disabledReason && (
        <p className="muted" role="status">
          {disabledReason}
        </p>
      )}
      <div className="r1-actions">
        <button type="submit" className="button" disabled={pending || Boolean(disabledReason)}>
          {pending ? "正在提交…" : "确认本次内容并提交"}
        </button>
      </div>
    </form>
  );
}
