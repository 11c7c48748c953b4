import { Fragment, type ReactNode } from "react";

/** The review step of a headquarters membership operation: what will be done, a confirmation the
 *  operator must tick, the actions, and what follows them. */
export function PlanReview({
  title,
  rows,
  note,
  confirmText,
  confirmed,
  onConfirmed,
  running,
  actions,
  children,
}: {
  title: string;
  rows: readonly (readonly [string, ReactNode])[];
  note?: string;
  confirmText: string;
  confirmed: boolean;
  onConfirmed: (confirmed: boolean) => void;
  running: boolean;
  actions: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className="upgrade-review">
      <h3>{title}</h3>
      <dl>
        {rows.map(([term, value]) => (
          <Fragment key={term}>
            <dt>{term}</dt>
            <dd>{value}</dd>
          </Fragment>
        ))}
      </dl>
      {note && <p>{note}</p>}
      <label className="check-line">
        <input
          type="checkbox"
          checked={confirmed}
          disabled={running}
          onChange={(event) => onConfirmed(event.currentTarget.checked)}
        />
        <span>{confirmText}</span>
      </label>
      <div className="upgrade-actions">{actions}</div>
      {children}
    </div>
  );
}

/** The business reference a payment or approval is checked against, and the operator's reason. */
export function ReferenceFields({
  reference,
  onReference,
  reason,
  onReason,
  texts,
  reasonLength,
}: {
  reference: string;
  onReference: (value: string) => void;
  reason: string;
  onReason: (value: string) => void;
  texts: {
    reference: string;
    referencePlaceholder: string;
    referenceNote: string;
    reason: string;
    reasonPlaceholder: string;
  };
  reasonLength: readonly [min: number, max: number];
}) {
  return (
    <>
      <label className="field">
        <span>{texts.reference}</span>
        <input
          required
          minLength={3}
          maxLength={80}
          placeholder={texts.referencePlaceholder}
          value={reference}
          onChange={(event) => onReference(event.currentTarget.value)}
        />
        <small>{texts.referenceNote}</small>
      </label>
      <label className="field">
        <span>{texts.reason}</span>
        <textarea
          rows={3}
          required
          minLength={reasonLength[0]}
          maxLength={reasonLength[1]}
          placeholder={texts.reasonPlaceholder}
          value={reason}
          onChange={(event) => onReason(event.currentTarget.value)}
        />
      </label>
    </>
  );
}
