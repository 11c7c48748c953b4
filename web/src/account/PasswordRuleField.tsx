import { useEffect, useId, useRef, useState, type ComponentType } from "react";
import { takes_field_label } from "../ui/LabeledField";
import type { InputProps } from "../ui/PasswordField";
import { password_rule } from "./sms_rules";

type Props = InputProps & { Input?: ComponentType<InputProps> | "input" };

/** A password input that applies the password rule as its validity message and
 *  shows the complaint under itself once it has a value or a submit failed. */
export function PasswordRuleField({ Input = "input", onChange, onInvalid, ...props }: Props) {
  const ref = useRef<HTMLInputElement>(null);
  const [typed, setTyped] = useState(String(props.defaultValue ?? ""));
  const [submitFailed, setSubmitFailed] = useState(false);
  const id = useId();
  const current = props.value !== undefined ? String(props.value) : typed;
  const message = password_rule(current);
  const shown = message !== "" && (current !== "" || submitFailed);

  useEffect(() => {
    ref.current?.setCustomValidity(message);
  }, [message]);

  return (
    <>
      <Input
        {...props}
        ref={ref}
        minLength={6}
        aria-invalid={shown ? true : undefined}
        aria-describedby={shown ? id : props["aria-describedby"]}
        onChange={(event) => {
          setTyped(event.currentTarget.value);
          event.currentTarget.setCustomValidity(password_rule(event.currentTarget.value));
          onChange?.(event);
        }}
        onInvalid={(event) => {
          setSubmitFailed(true);
          onInvalid?.(event);
        }}
      />
      {shown && (
        <div className="error" role="alert" id={id}>
          {message}
        </div>
      )}
    </>
  );
}

takes_field_label(PasswordRuleField);
