interface Props {
  open: boolean;
  onOpen: (open: boolean) => void;
  locked: boolean;
  onCancel: () => void;
}

/** Cancelling the workflow's remaining steps, behind a fold so it is never one click away. */
export function CancelFollowUpControl({ open, onOpen, locked, onCancel }: Props) {
  return (
    <details
      className="conversation-workflow-cancel"
      open={open}
      onToggle={(event) => onOpen(event.currentTarget.open)}
    >
      <summary>取消后续制作</summary>
      <p>已保存的成果保留，最终计次由后台核对。</p>
      <button type="button" className="button secondary" disabled={locked} onClick={onCancel}>
        确认取消后续制作
      </button>
    </details>
  );
}
