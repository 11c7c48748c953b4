import { useState } from "react";
import { error_message } from "../../native/request_error";
import type { WorkflowRecord } from "../api/records";
import { billing_texts, is_cost_billing } from "../api/labels";
import { useSingleFlight } from "../../ui/useSingleFlight";
import { build_review_confirmation, type ConfirmReviewAction } from "./step_rules";

interface Props {
  workflow: WorkflowRecord;
  pending: boolean;
  onConfirm: (action: ConfirmReviewAction) => Promise<void>;
}

const TEXT_NOT_SAVED = "确认尚未保存，请重试。";

/** The pending review of a full workflow: every note ticked one by one, then the final box. */
export function ReviewConfirmationPanel({ workflow, pending, onConfirm }: Props) {
  const review = workflow.reviewConfirmation;
  if (workflow.mode !== "workflow" || !workflow.allowedActions.includes("confirm_review") || !review) return null;
  // A new review (task, token or notes) starts with nothing ticked.
  const identity = JSON.stringify([review.taskId, review.reviewToken, review.notes]);
  return <ReviewForm key={identity} workflow={workflow} pending={pending} onConfirm={onConfirm} />;
}

function ReviewForm({ workflow, pending, onConfirm }: Props) {
  const review = workflow.reviewConfirmation!;
  const [ticked, setTicked] = useState<number[]>([]);
  const [confirmed, setConfirmed] = useState(false);
  const [error, setError] = useState("");
  const saving = useSingleFlight();
  const busy = pending || saving.busy !== null;
  const ready =
    confirmed &&
    review.notes.every((_, index) => ticked.includes(index)) &&
    review.taskId !== "" &&
    review.reviewToken !== "";

  const toggle = (index: number, on: boolean) => {
    setTicked((held) =>
      on ? [...held.filter((entry) => entry !== index), index] : held.filter((entry) => entry !== index),
    );
    setConfirmed(false);
  };

  const submit = () =>
    saving.run(true, async () => {
      if (!ready || pending) return;
      setError("");
      try {
        await onConfirm(build_review_confirmation(review, ticked, confirmed));
      } catch (failure) {
        setError(error_message(failure, TEXT_NOT_SAVED));
      }
    });

  return (
    <form
      className="r1-callout"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <h3>核对本稿后继续</h3>
      <p>如有事实错误，请先补充资料或提出修改意见。请逐项核对以下提示：</p>
      <fieldset disabled={busy}>
        {review.notes.map((note, index) => (
          <label key={index} className="check-line">
            <input
              type="checkbox"
              checked={ticked.includes(index)}
              onChange={(event) => toggle(index, event.target.checked)}
            />
            <span>
              {index + 1}. {note}
            </span>
          </label>
        ))}
        <label className="check-line">
          <input type="checkbox" checked={confirmed} onChange={(event) => setConfirmed(event.target.checked)} />
          <span>本人已逐项核对，确认本稿可用于后续制作</span>
        </label>
      </fieldset>
      <small>{billing_texts(is_cost_billing(workflow.billingBasis)).reviewDisclaimer}</small>
      {error ? (
        <p className="error" role="alert">
          {error}
        </p>
      ) : null}
      <button type="submit" className="button" disabled={!ready || busy}>
        {saving.busy !== null ? "正在保存核对记录…" : "保存核对确认"}
      </button>
    </form>
  );
}
