interface Props {
  accepted: boolean;
  onAccepted: (accepted: boolean) => void;
  locked: boolean;
  onAccept: () => void;
}

/** The customer's acceptance of the final delivery: a ticked box, then the one button. */
export function CustomerAcceptanceForm({ accepted, onAccepted, locked, onAccept }: Props) {
  return (
    <div className="conversation-workflow-review">
      <label>
        <input type="checkbox" checked={accepted} onChange={(event) => onAccepted(event.target.checked)} />
        我已核对最终交付内容，确认本项服务完成
      </label>
      <div>
        <button type="button" className="button" disabled={locked || !accepted} onClick={onAccept}>
          确认交付并结算本项服务
        </button>
      </div>
    </div>
  );
}
