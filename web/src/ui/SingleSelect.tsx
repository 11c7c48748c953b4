import {
  Children,
  isValidElement,
  type FormEvent,
  type KeyboardEvent,
  type ReactElement,
  type ReactNode,
  useEffect,
  useId,
  useRef,
  useState,
} from "react";
import { BACK_EVENT } from "./back_event";

export type SingleSelectChange = { target: { value: string }; currentTarget: { value: string } };

export type SingleSelectProps = {
  children?: ReactNode;
  value?: string;
  defaultValue?: string;
  onChange?: (event: SingleSelectChange) => void;
  name?: string;
  id?: string;
  required?: boolean;
  disabled?: boolean;
  "aria-label"?: string;
  "aria-describedby"?: string;
};

type OptionProps = { value?: unknown; children?: ReactNode };
type Option = { value: string; label: ReactNode };

function text_of(node: ReactNode): string {
  if (typeof node === "string" || typeof node === "number") return String(node);
  if (Array.isArray(node)) return node.map(text_of).join("");
  if (isValidElement<{ children?: ReactNode }>(node)) return text_of(node.props.children);
  return "";
}

function read_options(children: ReactNode): Option[] {
  return Children.toArray(children)
    .filter((child): child is ReactElement<OptionProps> => isValidElement(child))
    .map((child) => ({
      value: child.props.value != null ? String(child.props.value) : text_of(child.props.children),
      label: child.props.children,
    }));
}

function required_message(label: string | undefined): string {
  return label ? `请选择${label.replace(/ \*$/, "")}。` : "请选择一项。";
}

// The single-choice control that stands in for the browser's select: a hidden text input takes
// part in the form and its required check; the visible part is a trigger and a list of buttons.
export function SingleSelect(props: SingleSelectProps) {
  const { value, defaultValue, onChange, name, id, required, disabled } = props;
  const label = props["aria-label"];
  const options = read_options(props.children);
  const values = options.map((option) => option.value);
  const controlled = value !== undefined;

  const [chosen, set_chosen] = useState(() => defaultValue ?? values[0] ?? "");
  const [open, set_open] = useState(false);
  const [invalid, set_invalid] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const message_id = useId();
  const label_id = useId();
  const value_id = useId();

  const fallback = values[0] ?? "";
  const shown = controlled ? value : values.includes(chosen) ? chosen : fallback;
  useEffect(() => {
    if (!controlled && shown !== chosen) set_chosen(shown);
  }, [controlled, shown, chosen]);

  const close = (refocus: boolean) => {
    set_open(false);
    if (refocus) trigger.current?.focus({ preventScroll: true });
  };

  useEffect(() => {
    if (disabled) set_open(false);
  }, [disabled]);

  useEffect(() => {
    if (!open) return;
    const on_pointer = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) set_open(false);
    };
    const on_back = (event: Event) => {
      if (event.defaultPrevented) return;
      event.preventDefault();
      close(true);
    };
    document.addEventListener("pointerdown", on_pointer);
    window.addEventListener(BACK_EVENT, on_back, true);
    return () => {
      document.removeEventListener("pointerdown", on_pointer);
      window.removeEventListener(BACK_EVENT, on_back, true);
    };
  }, [open]);

  const choose = (next: string) => {
    if (disabled) return;
    if (next.trim() !== "") set_invalid(false);
    if (!controlled) set_chosen(next);
    onChange?.({ target: { value: next }, currentTarget: { value: next } });
    close(true);
  };

  const option_buttons = () => Array.from(list.current?.querySelectorAll("button") ?? []);

  const on_trigger_key = (event: KeyboardEvent) => {
    if (event.key !== "ArrowDown") return;
    event.preventDefault();
    set_open(true);
    requestAnimationFrame(() => option_buttons()[0]?.focus());
  };

  const on_list_key = (event: KeyboardEvent) => {
    const buttons = option_buttons();
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const moves: Record<string, number> = {
      ArrowDown: (at + 1) % buttons.length,
      ArrowUp: (at - 1 + buttons.length) % buttons.length,
      Home: 0,
      End: buttons.length - 1,
    };
    if (!(event.key in moves) || buttons.length === 0) return;
    event.preventDefault();
    buttons[moves[event.key]].focus();
  };

  const on_key = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || !open) return;
    event.preventDefault();
    event.stopPropagation();
    close(true);
  };

  const on_invalid = (event: FormEvent<HTMLInputElement>) => {
    event.preventDefault();
    set_invalid(true);
    const form = event.currentTarget.form;
    const first_invalid = form
      ? Array.from(form.elements).find((element) => (element as HTMLInputElement).validity?.valid === false)
      : event.currentTarget;
    if (first_invalid === event.currentTarget && options.length > 1) {
      set_open(true);
      trigger.current?.focus();
    }
  };

  const chosen_option = options.find((option) => option.value === shown);
  const described_by =
    [props["aria-describedby"], invalid ? message_id : undefined].filter(Boolean).join(" ") || undefined;
  const listed = options.filter((option) => !(required && option.value === ""));

  return (
    <div
      className="choice"
      ref={root}
      onKeyDown={on_key}
      onBlur={(event) => {
        if (!root.current?.contains(event.relatedTarget as Node | null)) set_open(false);
      }}
    >
      <input
        className="choice-value"
        type="text"
        tabIndex={-1}
        aria-hidden="true"
        id={id}
        name={name}
        value={shown}
        required={required}
        disabled={disabled}
        onChange={() => undefined}
        onInvalid={on_invalid}
      />
      {options.length === 1 ? (
        <div className="fixed-value">{options[0].label}</div>
      ) : (
        <button
          type="button"
          className="choice-trigger"
          ref={trigger}
          disabled={disabled}
          aria-labelledby={label ? `${label_id} ${value_id}` : undefined}
          aria-describedby={described_by}
          aria-invalid={invalid || undefined}
          aria-expanded={open}
          onClick={() => set_open(!open)}
          onKeyDown={on_trigger_key}
        >
          <span id={value_id}>{chosen_option ? chosen_option.label : "请选择"}</span>
          <span aria-hidden="true">{open ? "▴" : "▾"}</span>
        </button>
      )}
      {/* The trigger's name is the label followed by the shown value, so it contains what it shows. */}
      {label && options.length > 1 ? (
        <span id={label_id} hidden>
          {label}
        </span>
      ) : null}
      {open && options.length > 1 && (
        <div
          className="choice-options"
          role="group"
          aria-label={`${label ?? "可选内容"}选项`}
          ref={list}
          onKeyDown={on_list_key}
        >
          {listed.map((option) => (
            <button
              type="button"
              key={option.value}
              aria-pressed={option.value === shown}
              onClick={() => choose(option.value)}
            >
              {option.label}
              {option.value === shown && " ✓"}
            </button>
          ))}
        </div>
      )}
      {invalid && (
        <p className="field-error" role="alert" id={message_id}>
          {required_message(label)}
        </p>
      )}
    </div>
  );
}
