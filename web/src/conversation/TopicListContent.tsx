import { useCallback, useMemo } from "react";
import { PlainTextList } from "../ui/plain_text/PlainTextList";
import { WindowedEntries } from "../ui/lists/WindowedEntries";
import type { StepOutput } from "../workflow/api/records";
import { MarkdownText } from "../workflow/steps/MarkdownText";
import { TopicCategoryLabels, type TopicEntry, type TopicListData } from "./topic_list";

// The characters of a topic's texts: the room it takes until it is drawn.
const topic_length = (topic: TopicEntry) =>
  topic.title.length +
  topic.hook.length +
  topic.audience.length +
  topic.reason.length +
  topic.points.reduce((sum, point) => sum + point.length, 0);

/** A topic list with its counts, and the complete output text folded below it. */
export function TopicListContent({ data, output }: { data: TopicListData; output: StepOutput }) {
  const [reach, trust, conversion] = data.categoryCounts;
  const { topics } = data;
  const lengths = useMemo(() => topics.map(topic_length), [topics]);
  const entry = useCallback(
    (index: number) => {
      const topic = topics[index];
      return (
        <>
          <div className="conversation-topic-heading">
            <span>{String(index + 1).padStart(2, "0")}</span>
            <h4>{topic.title}</h4>
          </div>
          <p className="conversation-topic-hook">开头：{topic.hook}</p>
          <p>目标人群：{topic.audience}</p>
          <h5>内容要点</h5>
          <PlainTextList texts={topic.points} />
          <p className="conversation-topic-reason">理由：{topic.reason}</p>
          <p className="conversation-topic-meta">
            {TopicCategoryLabels[topic.category]} · 目标 {topic.duration} 秒 · 优先级 {topic.priority}
          </p>
        </>
      );
    },
    [topics],
  );
  return (
    <div className="conversation-topic-content">
      <section className="conversation-topics" aria-label="选题列表">
        <h3>
          选题 <span>{topics.length} 条</span>
        </h3>
        <WindowedEntries as="ol" lengths={lengths} entry={entry} />
        <p className="conversation-category-counts">
          分类数量：引流 {reach} · 信任 {trust} · 转化 {conversion}
        </p>
      </section>
      <details className="conversation-result-note">
        <summary>查看完整成果说明与原文</summary>
        <MarkdownText text={output.bodyMarkdown} />
      </details>
    </div>
  );
}
