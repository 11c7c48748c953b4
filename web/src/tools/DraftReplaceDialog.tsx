import { useEffect, useRef } from "react";
import { form_fields } from "./tool_operations";
import type { ReplaceQuestion } from "./tool_session";

/** Asks whether a hand-over may replace a tool's own draft; declining (or Escape) keeps the draft
 *  and leaves the member on the result. */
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
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) element.showModal?.();
    // Keeping the draft is the safe answer, so it holds the focus from the start.
    keep.current?.focus();
  }, []);
  const existing = form_fields(value.target).filter((field) => (value.existing.input[field.name] ?? "").trim() !== "");
  return (
    <dialog
      ref={dialog}
      aria-labelledby="draft-replace-heading"
      onCancel={(event) => {
        event.preventDefault();
        onCancel();
      }}
    >
      <h2 id="draft-replace-heading">{(value.target.name ?? value.target.id) + "已有草稿"}</h2>
      <p>这里已有填写内容。带入新成果会替换这份草稿，包括原来补充的选项；已生成的成果不会删除。</p>
      <details>
        <summary>查看已有草稿</summary>
        <dl className="draft-review-text">
          {existing.map((field) => (
            <div key={field.name}>
              <dt>
                <strong>{field.label ?? field.name}</strong>
              </dt>
              <dd>{value.existing.input[field.name]}</dd>
            </div>
          ))}
        </dl>
      </details>
      <p>选择“保留已有草稿”会取消本次带入，留在当前成果页。</p>
      <div className="handoff-buttons">
        <button ref={keep} type="button" className="button secondary" onClick={onCancel}>
          保留已有草稿
        </button>
        <button type="button" className="button" onClick={onConfirm}>
          确认替换并进入工具
        </button>
      </div>
    </dialog>
  );
}
