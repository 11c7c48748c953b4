import { useEffect, useLayoutEffect, useRef, type FormEvent, type KeyboardEvent } from "react";
import { SendIcon } from "../ui/icons";

export interface ConversationComposerProps {
  id: string;
  label: string;
  value: string;
  onChange: (text: string) => void;
  onSend: () => void;
  placeholder: string;
  disabled?: boolean;
  pending?: boolean;
  maxLength: number;
}

const MAX_HEIGHT = 180;

function is_touch_device(): boolean {
  return typeof window.matchMedia === "function" && window.matchMedia("(pointer: coarse)").matches;
}

/** The message input: grows with its text up to 180 px; Enter sends unless an input method is
 *  composing or the device is touch-first, where only the button sends. */
export function ConversationComposer(props: ConversationComposerProps) {
  const { id, label, value, onChange, onSend, placeholder, disabled = false, pending = false, maxLength } = props;
  const area = useRef<HTMLTextAreaElement>(null);
  const blank = value.trim() === "";

  const fit = () => {
    const element = area.current;
    if (!element) return;
    element.style.height = "auto";
    element.style.height = Math.min(element.scrollHeight, MAX_HEIGHT) + "px";
  };
  useLayoutEffect(fit, [value]);
  useEffect(() => {
    window.addEventListener("resize", fit);
    return () => window.removeEventListener("resize", fit);
  }, []);

  const submit = (event?: FormEvent) => {
    event?.preventDefault();
    if (!disabled && !pending && !blank) onSend();
  };

  const key_down = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key !== "Enter" || event.shiftKey) return;
    if (event.nativeEvent.isComposing || event.keyCode === 229 || is_touch_device()) return;
    event.preventDefault();
    submit();
  };

  return (
    <form className="conversation-composer" onSubmit={submit}>
      <textarea
        ref={area}
        id={id}
        name="conversationMessage"
        aria-label={label}
        autoComplete="off"
        rows={2}
        maxLength={maxLength}
        placeholder={placeholder}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        onKeyDown={key_down}
      />
      <div className="conversation-composer-foot">
        <button type="submit" aria-label={pending ? "正在处理" : "发送需求"} disabled={disabled || pending || blank}>
          {pending ? <span className="conversation-send-wait" aria-hidden="true" /> : <SendIcon aria-hidden="true" />}
        </button>
      </div>
    </form>
  );
}
