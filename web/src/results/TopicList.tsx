import { useId } from "react";
import type { TopicItem } from "./result_extractions";

/** The 20 topics of a topic result as one choice, with copy and the next action under the chosen one. */
export function TopicList({
  items,
  selected,
  onSelect,
  onNext,
  canContinue = false,
  onCopy,
}: {
  items: readonly TopicItem[];
  selected: number | null;
  onSelect: (index: number) => void;
  onNext?: () => void;
  canContinue?: boolean;
  onCopy?: (topic: string) => void;
}) {
  const group = useId();
  return (
    <fieldset className="topic-result">
      <legend>选一条想拍的选题</legend>
      <p className="muted">点击一条选题，再点击出现的“下一步：写口播稿”。</p>
      <ol>
        {items.map((item, index) => {
          const chosen = index === selected;
          return (
            <li key={index}>
              <label className={chosen ? "topic-option is-selected" : "topic-option"}>
                <input type="radio" name={group} checked={chosen} onChange={() => onSelect(index)} />
                <span className="topic-option-content">
                  <span className="topic-option-meta">
                    <span>
                      {index + 1}. {item.category}
                    </span>
                    {chosen ? <strong>已选中</strong> : null}
                  </span>
                  <span className="topic-option-text">{item.topic}</span>
                </span>
              </label>
              {chosen && (onCopy || onNext) ? (
                <div className="topic-inline-next">
                  {onCopy ? (
                    <button type="button" className="button secondary" onClick={() => onCopy(item.topic)}>
                      复制这条选题
                    </button>
                  ) : null}
                  {onNext ? (
                    <button type="button" className="button secondary" disabled={!canContinue} onClick={onNext}>
                      下一步：写口播稿
                    </button>
                  ) : null}
                </div>
              ) : null}
            </li>
          );
        })}
      </ol>
    </fieldset>
  );
}
