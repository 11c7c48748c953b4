interface Props {
  note: string;
  onNote: (note: string) => void;
  locked: boolean;
  onReview: (approved: boolean) => void;
}

/** The consultant's review of a one-to-one service step: a written note, then approve or return. */
export function ConsultantReviewForm({ note, onNote, locked, onReview }: Props) {
  const disabled = locked || note.trim() === "";
  return (
    <div className="conversation-workflow-review">
      <label>
        实际顾问审核意见
        <textarea rows={3} maxLength={5000} value={note} onChange={(event) => onNote(event.target.value)} />
      </label>
      <div>
        <button type="button" className="button" disabled={disabled} onClick={() => onReview(true)}>
          审核通过
        </button>
        <button type="button" className="button secondary" disabled={disabled} onClick={() => onReview(false)}>
          退回修改
        </button>
      </div>
    </div>
  );
}
