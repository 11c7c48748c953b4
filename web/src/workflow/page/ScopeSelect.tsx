import type { WorkflowScope } from "../api/records";
import { scope_key } from "../api/workflow_records";

/** A choice among the member's stores and platform accounts; the empty choice is the placeholder. */
export function ScopeSelect({
  label,
  ariaLabel,
  placeholder,
  scopes,
  optionText,
  value,
  disabled,
  onChoose,
}: {
  label: string;
  ariaLabel: string;
  placeholder: string;
  /** The scopes offered, in the catalogue's order. */
  scopes: readonly WorkflowScope[];
  optionText: (scope: WorkflowScope) => string;
  /** The chosen scope's key, or "" for none. */
  value: string;
  disabled: boolean;
  onChoose: (key: string) => void;
}) {
  return (
    <label className="r1-field">
      <span>{label}</span>
      <select
        aria-label={ariaLabel}
        value={value}
        disabled={disabled}
        onChange={(event) => onChoose(event.target.value)}
      >
        <option value="">{placeholder}</option>
        {scopes.map((entry) => (
          <option key={scope_key(entry)} value={scope_key(entry)}>
            {optionText(entry)}
          </option>
        ))}
      </select>
    </label>
  );
}
