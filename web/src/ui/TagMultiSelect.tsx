import { useEffect, useRef, useState } from "react";

const SEPARATOR = "；";

// Items trimmed, empty ones dropped, repeated ones kept once in first-seen order.
export function split_tags(value: string): string[] {
  return [
    ...new Set(
      value
        .split(SEPARATOR)
        .map((item) => item.trim())
        .filter((item) => item !== ""),
    ),
  ];
}

function join_tags(items: readonly string[], draft: string): string {
  return split_tags([...items, draft].join(SEPARATOR)).join(SEPARATOR);
}

export type TagMultiSelectProps = {
  label: string;
  options: readonly string[];
  value: string;
  onChange: (value: string) => void;
  required?: boolean;
};

// Tag-style multiple choice: chosen items as removable tags, a free text box for an addition
// that is not yet committed, and one suggestion button per option.
export function TagMultiSelect({ label, options, value, onChange, required }: TagMultiSelectProps) {
  const [items, set_items] = useState(() => split_tags(value));
  const [draft, set_draft] = useState("");
  const text_box = useRef<HTMLInputElement>(null);
  const waiting_commit = useRef<() => void>(undefined);
  const pointer_down = useRef(false);
  const commit_latest = useRef(() => {});
  const joined = join_tags(items, draft);

  // A value from outside that differs from the current join replaces everything; the parent
  // echoing what this control reported is no change.
  useEffect(() => {
    if (value === joined) return;
    set_items(split_tags(value));
    set_draft("");
    waiting_commit.current?.();
    waiting_commit.current = undefined;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only a new outside value is news; own edits change `joined` alone
  }, [value]);

  const commit = (next_items: string[], next_draft = "") => {
    const all = split_tags(join_tags(next_items, next_draft));
    set_items(all);
    set_draft("");
    onChange(all.join(SEPARATOR));
  };

  commit_latest.current = () => {
    if (draft.trim() !== "") commit(items, draft);
  };

  const type = (text: string) => {
    set_draft(text);
    onChange(join_tags(items, text));
  };

  const toggle = (option: string) => {
    if (items.includes(option)) {
      const rest = items.filter((item) => item !== option);
      set_items(rest);
      onChange(join_tags(rest, draft));
    } else {
      commit([...items, draft], option);
    }
  };

  const remove = (item: string) => {
    const rest = items.filter((kept) => kept !== item);
    set_items(rest);
    onChange(join_tags(rest, draft));
  };

  // When a pointer press took the focus away, wait for its release and one more turn of the
  // event loop: pressing a suggestion commits through the suggestion instead.
  const on_blur = () => {
    if (draft.trim() === "") return;
    if (!pointer_down.current) {
      commit(items, draft);
      return;
    }
    const finish = () => {
      document.removeEventListener("pointerup", finish, true);
      document.removeEventListener("pointercancel", finish, true);
      const timer = setTimeout(() => {
        waiting_commit.current = undefined;
        if (document.activeElement !== text_box.current) commit_latest.current();
      }, 0);
      waiting_commit.current = () => clearTimeout(timer);
    };
    document.addEventListener("pointerup", finish, true);
    document.addEventListener("pointercancel", finish, true);
    waiting_commit.current = () => {
      document.removeEventListener("pointerup", finish, true);
      document.removeEventListener("pointercancel", finish, true);
    };
  };

  useEffect(() => {
    const down = () => (pointer_down.current = true);
    const up = () => (pointer_down.current = false);
    document.addEventListener("pointerdown", down, true);
    document.addEventListener("pointerup", up);
    document.addEventListener("pointercancel", up);
    return () => {
      document.removeEventListener("pointerdown", down, true);
      document.removeEventListener("pointerup", up);
      document.removeEventListener("pointercancel", up);
      waiting_commit.current?.();
    };
  }, []);

  return (
    <>
      <div className="tag-input" role="group" aria-label={`${label}已选内容`}>
        {items.map((item) => (
          <span className="input-tag" key={item}>
            {item}
            <button type="button" aria-label={`移除${item}`} onClick={() => remove(item)}>
              ×
            </button>
          </span>
        ))}
        <input
          ref={text_box}
          aria-label={`${label}补充内容`}
          placeholder={items.length > 0 ? "补充其他内容" : "点击下方选项，可多选或自行补充"}
          value={draft}
          onChange={(event) => type(event.target.value)}
          onKeyDown={(event) => {
            if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
            event.preventDefault();
            commit(items, draft);
          }}
          onBlur={on_blur}
        />
        <input
          className="choice-value"
          type="text"
          tabIndex={-1}
          aria-hidden="true"
          value={joined}
          required={required}
          onChange={() => undefined}
          onInvalid={(event) => {
            event.preventDefault();
            text_box.current?.focus();
          }}
        />
      </div>
      <div className="suggestions">
        {options.map((option) => (
          <button
            type="button"
            key={option}
            aria-pressed={items.includes(option)}
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => toggle(option)}
          >
            {option}
          </button>
        ))}
      </div>
    </>
  );
}
