import { useState, type ComponentPropsWithRef } from "react";
import { takes_field_label } from "./LabeledField";

export type InputProps = ComponentPropsWithRef<"input">;

/** A password input with a show/hide toggle after it. */
export function PasswordField(props: InputProps) {
  const [shown, setShown] = useState(false);
  const word = shown ? "隐藏" : "显示";
  const name = props["aria-label"] || "密码";
  return (
    <div className="password-field">
      <input {...props} type={shown ? "text" : "password"} />
      <button type="button" aria-pressed={shown} aria-label={word + name} onClick={() => setShown((value) => !value)}>
        {word}
      </button>
    </div>
  );
}

takes_field_label(PasswordField);
