import type { StepOutput } from "../workflow/api/records";
import { MarkdownText } from "../workflow/steps/MarkdownText";
import { TopicCategoryLabels, type TopicListData } from "./topic_list";

/** A topic list with its counts, and the complete output text folded below it. */
export function TopicListContent({ data, output }: { data: TopicListData; output: StepOutput }) {
  const [reach, trust, conversion] = data.categoryCounts;
  return (
    <div className="conversation-topic-content">
      <section className="conversation-topics" aria-label="选题列表">
        <h3>
          选题 <span>{data.topics.length} 条</span>
        </h3>
        <ol>
          {data.topics.map((topic, index) => (
            <li key={topic.topicId || index}>
              <div className="conversation-topic-heading">
                <span>{String(index + 1).padStart(2, "0")}</span>
                <h4>{topic.title}</h4>
              </div>
              <p className="conversation-topic-hook">开头：{topic.hook}</p>
              <p>目标人群：{topic.audience}</p>
              <h5>内容要点</h5>
              <ul>
                {topic.points.map((point, at) => (
                  <li key={at}>{point}</li>
                ))}
              </ul>
              <p className="conversation-topic-reason">理由：{topic.reason}</p>
              <p className="conversation-topic-meta">
                {TopicCategoryLabels[topic.category]} · 目标 {topic.duration} 秒 · 优先级 {topic.priority}
              </p>
            </li>
          ))}
        </ol>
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
