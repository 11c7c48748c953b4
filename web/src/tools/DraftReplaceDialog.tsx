import { useEffect, useRef } from "react";
import { labelled_values } from "./tool_fields";
import { form_fields } from "./tool_operations";
import type { ReplaceQuestion } from "./tool_session";

/** Asks whether a hand-over may replace a tool's own draft; declining keeps the draft. */
export function DraftReplaceDialog({
  value,
  onCancel,
  onConfirm,
}: {
  value: ReplaceQuestion;
  onCancel: () => void;
  onConfirm: () => void;
}) {
  const dialog = useRef<HTMLDialogElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) element.showModal?.();
  }, []);
  const existing = labelled_values(form_fields(value.target), value.existing.input);
  return (
    <dialog
      ref={dialog}
      aria-labelledby="draft-replace-heading"
      onCancel={(event) => {
        event.preventDefault();
        onCancel();
      }}
    >
      <h2 id="draft-replace-heading">已有草稿</h2>
      <p>{`“${value.target.name ?? value.target.id}”里已有填写的草稿。带入本次成果会替换这份草稿。`}</p>
      {existing ? <p className="draft-review-text">{existing}</p> : null}
      <div className="handoff-buttons">
        <button type="button" className="button secondary" onClick={onCancel}>
          保留原草稿
        </button>
        <button type="button" className="button" onClick={onConfirm}>
          替换草稿并继续
        </button>
      </div>
    </dialog>
  );
}
