import type { EnrollmentProgress } from "./learning_records";
import { progressRate } from "./class_overview";
import { toolName, type ToolEntry } from "./learning_rules";

/** "本次学习进度" of the selected enrolment; nothing without progress. */
export function LearningProgressPanel({
  progress,
  tools,
}: {
  progress: EnrollmentProgress | undefined;
  tools: readonly ToolEntry[];
}) {
  if (!progress) return null;
  const { notes, actions } = progress;
  return (
    <section className="panel learning-progress">
      <h2>本次学习进度</h2>
      <div className="progress-summary">
        <div>
          <span>笔记完成率</span>
          <strong>{progressRate(notes.completed, notes.expected)}</strong>
          <small>{"已交 " + notes.completed + " / 已发布且到学习日 " + notes.expected + " 节"}</small>
        </div>
        <div>
          <span>行动打卡率</span>
          <strong>{progressRate(actions.completed, actions.total)}</strong>
          <small>{"完成 " + actions.completed + " / 已记录 " + actions.total + " 项"}</small>
        </div>
        <div>
          <span>成功使用工具</span>
          <strong>{progress.tools.total + " 次"}</strong>
          <small>本次入营至今，包含未归档的成果</small>
        </div>
      </div>
      {progress.tools.frequency.length > 0 ? (
        <details>
          <summary>查看工具使用次数</summary>
          <ul>
            {progress.tools.frequency.map((entry, index) => (
              <li key={index}>
                {(tools.some((tool) => tool.id === entry.moduleId) ? toolName(tools, entry.moduleId) : "内容工具") +
                  "：" +
                  entry.count +
                  " 次"}
              </li>
            ))}
          </ul>
        </details>
      ) : null}
      {progress.questions.length > 0 ? (
        <details>
          <summary>已记录的卡壳点</summary>
          <ul>
            {progress.questions.map((entry, index) => (
              <li key={index}>
                {entry.text}
                <span className="muted">{"（" + entry.count + " 次记录）"}</span>
              </li>
            ))}
          </ul>
        </details>
      ) : null}
      <small>按北京时间和本次入营日程统计；今天尚未交笔记不会作为逾期提醒。未发布课程不计入分母。</small>
    </section>
  );
}
