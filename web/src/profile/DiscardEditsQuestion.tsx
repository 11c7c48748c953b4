import { useEffect, useId, useRef } from "react";

/** The question before the editor's unsaved edits are dropped; nothing is sent either way. It
 *  opens below the form's buttons, so it takes the focus (on the harmless answer) to be seen. */
export function DiscardEditsQuestion({ onKeep, onDiscard }: { onKeep: () => void; onDiscard: () => void }) {
  const title = useId();
  const keep = useRef<HTMLButtonElement>(null);
  useEffect(() => keep.current?.focus(), []);
  return (
    <div className="profile-discard" role="group" aria-labelledby={title}>
      <h3 id={title}>放弃本次修改？</h3>
      <p>未保存的修改会恢复为上次保存的内容，已保存的资料不受影响。</p>
      <div className="profile-confirm-actions">
        <button ref={keep} type="button" className="button secondary" onClick={onKeep}>
          继续编辑
        </button>
        <button type="button" className="button" onClick={onDiscard}>
          确认放弃
        </button>
      </div>
    </div>
  );
}
