import { useCallback, useId, useMemo, useState } from "react";
import { WindowedEntries } from "../../ui/WindowedEntries";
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
  return (
    <section className="r1-selection" aria-labelledby={heading_id}>
      <h4 id={heading_id}>{title}</h4>
      <p className="muted">请明确选择后确认。查看候选不会自动开始下一步。</p>
      <fieldset disabled={pending} aria-label={title}>
        <WindowedEntries as="div" lengths={lengths} entry={entry} />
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
