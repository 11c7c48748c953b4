import type { ReactNode } from "react";
import { PasswordField } from "../ui/PasswordField";
import { PasswordRuleField } from "./PasswordRuleField";

/** A labelled field for a password being set, under the password rule; `children` follow the input. */
export function NewPasswordField({
  label,
  name,
  value,
  onChange,
  children,
}: {
  label: string;
  name: string;
  value: string;
  onChange: (text: string) => void;
  children?: ReactNode;
}) {
  return (
    <label className="field">
      <span>{label}</span>
      <PasswordRuleField
        Input={PasswordField}
        name={name}
        aria-label={label}
        autoComplete="new-password"
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
      {children}
    </label>
  );
}
