import type { InputProps } from "../ui/PasswordField";

/** A labelled phone number input of the signed-out screens. */
export function PhoneField({ label, ...props }: InputProps & { label: string }) {
  return (
    <label className="field">
      <span>{label}</span>
      <input name="phone" type="tel" inputMode="tel" {...props} />
    </label>
  );
}
