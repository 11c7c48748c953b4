import { type KeyboardEvent, useCallback, useId, useMemo, useState } from "react";
import { entry_after, type EntryKey, type ListEntries } from "../../ui/lists/list_keys";
import { WindowedEntries } from "../../ui/lists/WindowedEntries";
import type { CandidateItem } from "../api/workflow_records";
import { MarkdownText } from "./MarkdownText";

interface Props {
  title: string;
  items: readonly CandidateItem[];
  buttonLabel: string;
  onConfirm: (id: string) => void;
  pending?: boolean;
  selectedId?: string | null;
  groupName?: string;
}

// The keys that move a group of radio buttons' choice, as the browser's own.
const RADIO_KEYS: Readonly<Record<string, EntryKey>> = {
  ArrowDown: "ArrowDown",
  ArrowRight: "ArrowDown",
  ArrowUp: "ArrowUp",
  ArrowLeft: "ArrowUp",
};

/** An explicit choice among candidates: nothing is preselected and only the button acts. */
export function CandidateChoice({
  title,
  items,
  buttonLabel,
  onConfirm,
  pending = false,
  selectedId,
  groupName,
}: Props) {
  const heading_id = useId();
  const [choice, setChoice] = useState<string | null>(null);
  const valid = choice !== null && items.some((item) => item.id === choice);
  const lengths = useMemo(
    () => items.map((item) => item.title.length + item.detail.length + item.body.length),
    [items],
  );
  // Only the candidates near the view are drawn, so only their texts are read.
  const entry = useCallback(
    (index: number) => {
      const item = items[index];
      return (
        <label className={item.id === choice ? "r1-candidate selected" : "r1-candidate"}>
          <span className="r1-candidate-heading">
            <input
              type="radio"
              name={groupName ?? title}
              value={item.id}
              checked={item.id === choice}
              onChange={() => setChoice(item.id)}
            />
            <strong>{item.title || `候选 ${index + 1}`}</strong>
            {item.id === selectedId ? <span className="tag">上次已确认</span> : null}
          </span>
          {item.detail ? <small>{item.detail}</small> : null}
          <MarkdownText text={item.body} />
        </label>
      );
    },
    [choice, groupName, items, selectedId, title],
  );
  // The browser moves among the radio buttons drawn only: the keys go to every candidate, one a press.
  const on_key = (event: KeyboardEvent<HTMLElement>, entries: ListEntries) => {
    const key = RADIO_KEYS[event.key];
    const radio = event.target instanceof HTMLInputElement && event.target.type === "radio";
    if (!key || !radio || event.altKey || event.ctrlKey || event.metaKey || entries.count === 0) return;
    event.preventDefault();
    const next = entry_after(key, entries.at(), entries.count);
    setChoice(items[next].id);
    entries.focus(next);
  };
  return (
    <section className="r1-selection" aria-labelledby={heading_id}>
      <h4 id={heading_id}>{title}</h4>
      <p className="muted">请明确选择后确认。查看候选不会自动开始下一步。</p>
      <fieldset disabled={pending} aria-label={title}>
        <WindowedEntries as="div" lengths={lengths} entry={entry} on_key={on_key} />
      </fieldset>
      <button
        type="button"
        className="button"
        disabled={pending || !valid}
        onClick={() => {
          if (choice !== null && valid) onConfirm(choice);
        }}
      >
        {pending ? "正在确认…" : buttonLabel}
      </button>
    </section>
  );
}
