import { type KeyboardEvent, useEffect, useId, useRef, useState } from "react";
import { BACK_EVENT } from "../../ui/back_event";
import { CHOICE_SEPARATOR } from "../catalogue/business_profile";

export interface ChoiceControlProps {
  label: string;
  /** In multiple mode the chosen items joined by "；". */
  value: string;
  options: readonly string[];
  multiple?: boolean;
  onChange: (value: string) => void;
  onCustom?: () => void;
}

// The list stays within a third of a short window and leaves room for the bottom bar.
const LIST_STYLE = { maxHeight: "min(240px, 35dvh)", overflowY: "auto", scrollMarginBottom: 108 } as const;
const VALUE_STYLE = {
  minWidth: 0,
  flexShrink: 1,
  overflow: "hidden",
  textOverflow: "ellipsis",
  whiteSpace: "nowrap",
} as const;

type ListEnd = "first" | "last";

const buttons_of = (list: HTMLElement | null) => Array.from(list?.querySelectorAll("button") ?? []);

function focus_end_of(list: HTMLElement | null, end: ListEnd) {
  const buttons = buttons_of(list);
  buttons[end === "first" ? 0 : buttons.length - 1]?.focus();
}

/** A drop-down of text choices, single or multiple, with a tag row and full keyboard handling. */
export function ChoiceControl({ label, value, options, multiple = false, onChange, onCustom }: ChoiceControlProps) {
  const [open, set_open] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const frame = useRef(0);
  // Which end of the list takes the focus once an arrow key has opened it.
  const focus_end = useRef<ListEnd | null>(null);
  const list_id = useId();
  const name_id = useId();
  const value_id = useId();
  const chosen = multiple ? value.split(CHOICE_SEPARATOR).filter((item) => item.trim() !== "") : [];

  const list_buttons = () => buttons_of(list.current);
  const focus_list_end = (end: ListEnd) => focus_end_of(list.current, end);

  const close = () => {
    set_open(false);
    trigger.current?.focus({ preventScroll: true });
  };

  useEffect(() => {
    if (!open) return;
    frame.current = requestAnimationFrame(() => {
      list.current?.scrollIntoView({ block: "nearest" });
      if (focus_end.current) focus_end_of(list.current, focus_end.current);
      focus_end.current = null;
    });
    const on_pointer = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) set_open(false);
    };
    const on_back = (event: Event) => {
      if (event.defaultPrevented) return;
      event.preventDefault();
      set_open(false);
      trigger.current?.focus({ preventScroll: true });
    };
    document.addEventListener("pointerdown", on_pointer, true);
    window.addEventListener(BACK_EVENT, on_back, true);
    return () => {
      cancelAnimationFrame(frame.current);
      document.removeEventListener("pointerdown", on_pointer, true);
      window.removeEventListener(BACK_EVENT, on_back, true);
    };
  }, [open]);

  const on_trigger_key = (event: KeyboardEvent) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const end = event.key === "ArrowDown" ? "first" : "last";
    if (open) {
      focus_list_end(end);
    } else {
      focus_end.current = end;
      set_open(true);
    }
  };

  const on_list_key = (event: KeyboardEvent) => {
    const buttons = list_buttons();
    if (buttons.length === 0) return;
    const at = buttons.indexOf(document.activeElement as HTMLButtonElement);
    const moves: Record<string, number> = {
      ArrowDown: (at + 1) % buttons.length,
      ArrowUp: (at - 1 + buttons.length) % buttons.length,
      Home: 0,
      End: buttons.length - 1,
    };
    if (!(event.key in moves)) return;
    event.preventDefault();
    buttons[moves[event.key]].focus();
  };

  const on_key = (event: KeyboardEvent) => {
    if (event.key !== "Escape" || !open) return;
    event.preventDefault();
    event.stopPropagation();
    close();
  };

  const is_chosen = (option: string) => (multiple ? chosen.some((item) => item.trim() === option) : value === option);

  const pick = (option: string) => {
    if (!multiple) {
      onChange(option);
      close();
    } else if (is_chosen(option)) {
      onChange(chosen.filter((item) => item.trim() !== option).join(CHOICE_SEPARATOR));
    } else {
      onChange(value === "" ? option : `${value}${CHOICE_SEPARATOR}${option}`);
    }
  };

  const remove_at = (index: number) => onChange(chosen.filter((_, at) => at !== index).join(CHOICE_SEPARATOR));

  const empty_text = multiple ? "请选择，可多选" : "请选择";
  return (
    <div
      className="choice"
      ref={root}
      onKeyDown={on_key}
      onBlur={(event) => {
        if (!root.current?.contains(event.relatedTarget as Node | null)) set_open(false);
      }}
    >
      <button
        type="button"
        className="choice-trigger"
        ref={trigger}
        aria-labelledby={`${name_id} ${value_id}`}
        aria-expanded={open}
        aria-controls={open ? list_id : undefined}
        title={value || undefined}
        onClick={() => set_open(!open)}
        onKeyDown={on_trigger_key}
      >
        <span id={value_id} style={VALUE_STYLE}>
          {value || empty_text}
        </span>
        <span aria-hidden="true">{open ? "▴" : "▾"}</span>
      </button>
      {/* The trigger's name: label + "选择", then the shown value, so it contains what it shows. */}
      <span id={name_id} hidden>{`${label}选择`}</span>
      {open && (
        <div
          className="choice-options"
          role="group"
          aria-label={`${label}下拉选项`}
          id={list_id}
          ref={list}
          style={LIST_STYLE}
          onKeyDown={on_list_key}
        >
          {multiple && chosen.length > 0 && (
            <div className="tag-input" role="group" aria-label={`${label}已选内容`}>
              {chosen.map((item, index) => (
                <span className="input-tag" key={`${index}:${item}`}>
                  {item}
                  <button type="button" aria-label={`移除${item}`} onClick={() => remove_at(index)}>
                    ×
                  </button>
                </span>
              ))}
            </div>
          )}
          {options.map((option) => (
            <button type="button" key={option} aria-pressed={is_chosen(option)} onClick={() => pick(option)}>
              {option}
            </button>
          ))}
          {onCustom && (
            <button
              type="button"
              onClick={() => {
                onCustom();
                close();
              }}
            >
              其他／自定义
            </button>
          )}
          <button type="button" onClick={close}>
            {`关闭${label}选项`}
          </button>
        </div>
      )}
    </div>
  );
}
