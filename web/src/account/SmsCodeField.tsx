/** The six-digit code field of the SMS panels. */
export function SmsCodeField({
  name,
  value,
  onChange,
  pattern,
  required,
}: {
  /** The field's accessible name. */
  name: string;
  value: string;
  onChange: (text: string) => void;
  pattern?: string;
  required?: boolean;
}) {
  return (
    <label className="field">
      <span>短信验证码</span>
      <input
        name="code"
        aria-label={name}
        inputMode="numeric"
        autoComplete="one-time-code"
        maxLength={6}
        pattern={pattern}
        required={required}
        value={value}
        onChange={(event) => onChange(event.currentTarget.value)}
      />
    </label>
  );
}
