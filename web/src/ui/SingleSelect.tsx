import {
  Children,
  isValidElement,
  type FormEvent,
  type KeyboardEvent,
  type ReactElement,
  type ReactNode,
  useEffect,
  useId,
  useMemo,
  useState,
} from "react";
import { PitchedEntries } from "./lists/PitchedEntries";
import { useChoiceList } from "./useChoiceList";
import { useListWindow } from "./lists/useListWindow";

// The options' list, inside the named group, leaves its entries in the group's grid.
const IN_GRID = { display: "contents" } as const;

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
  // Read once per list: a long list's drawn part moves with every scroll.
  const options = useMemo(() => read_options(props.children), [props.children]);
  const values = options.map((option) => option.value);
  const controlled = value !== undefined;

  const [chosen, set_chosen] = useState(() => defaultValue ?? values[0] ?? "");
  const { open, set_open, close, trigger, list, focus_end, on_list_key, root_props } = useChoiceList();
  const [invalid, set_invalid] = useState(false);
  const message_id = useId();
  const label_id = useId();
  const value_id = useId();

  const fallback = values[0] ?? "";
  const shown = controlled ? value : values.includes(chosen) ? chosen : fallback;
  useEffect(() => {
    if (!controlled && shown !== chosen) set_chosen(shown);
  }, [controlled, shown, chosen]);

  const listed = options.filter((option) => !(required && option.value === ""));
  // A long list opens with the chosen option in view.
  const drawn = useListWindow(
    listed.length,
    list,
    open && options.length > 1,
    listed.findIndex((option) => option.value === shown),
  );

  const option_button = (index: number) => {
    const option = listed[index];
    return (
      <button
        type="button"
        data-entry={index}
        aria-pressed={option.value === shown}
        onClick={() => choose(option.value)}
      >
        {option.label}
        {option.value === shown && " ✓"}
      </button>
    );
  };

  useEffect(() => {
    if (disabled) set_open(false);
  }, [disabled, set_open]);

  const choose = (next: string) => {
    if (disabled) return;
    if (next.trim() !== "") set_invalid(false);
    if (!controlled) set_chosen(next);
    onChange?.({ target: { value: next }, currentTarget: { value: next } });
    close();
  };

  const on_trigger_key = (event: KeyboardEvent) => {
    if (event.key !== "ArrowDown") return;
    event.preventDefault();
    set_open(true);
    requestAnimationFrame(() => focus_end("first", drawn));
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

  return (
    <div className="choice" {...root_props}>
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
          className={drawn.windowed ? "choice-options list-windowed" : "choice-options"}
          role="group"
          aria-label={`${label ?? "可选内容"}选项`}
          ref={list}
          tabIndex={drawn.windowed ? -1 : undefined}
          onKeyDown={(event) => on_list_key(event, drawn)}
        >
          <div role="list" style={IN_GRID}>
            <PitchedEntries {...drawn} entry={option_button} />
          </div>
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
