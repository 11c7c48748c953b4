import { type KeyboardEvent, useEffect, useId, useRef } from "react";
import { type ListEnd, useChoiceList } from "../../ui/useChoiceList";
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

/** A drop-down of text choices, single or multiple, with a tag row and full keyboard handling. */
export function ChoiceControl({ label, value, options, multiple = false, onChange, onCustom }: ChoiceControlProps) {
  const { open, set_open, close, trigger, list, focus_end, on_list_key, root_props } = useChoiceList();
  const frame = useRef(0);
  // Which end of the list takes the focus once an arrow key has opened it.
  const opening_end = useRef<ListEnd | null>(null);
  const list_id = useId();
  const name_id = useId();
  const value_id = useId();
  const chosen = multiple ? value.split(CHOICE_SEPARATOR).filter((item) => item.trim() !== "") : [];

  // Once open, the list scrolls into view and takes the focus at the end an arrow key asked for.
  useEffect(() => {
    if (!open) return;
    frame.current = requestAnimationFrame(() => {
      list.current?.scrollIntoView({ block: "nearest" });
      if (opening_end.current) focus_end(opening_end.current);
      opening_end.current = null;
    });
    return () => cancelAnimationFrame(frame.current);
  }, [open, list, focus_end]);

  const on_trigger_key = (event: KeyboardEvent) => {
    if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
    event.preventDefault();
    const end = event.key === "ArrowDown" ? "first" : "last";
    if (open) {
      focus_end(end);
    } else {
      opening_end.current = end;
      set_open(true);
    }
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
    <div className="choice" {...root_props}>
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
