import { catalogue_name } from "../workflow/catalogue/tool_catalogue";
import { ResultMarkdown } from "../ui/markdown/ResultMarkdown";
import { formatBeijingDate, formatBeijingTime } from "../ui/formatting";
import type { ArtifactRecord, StudyRecord } from "./learning_records";
import { toolName, type ToolEntry } from "./learning_rules";
import { NoteVersions } from "./NoteVersions";

/** "课程成果归档": the enrolment's notes and actions, and the results archived to it. */
export function ArchivePanel({
  records,
  artifacts,
  tools,
}: {
  records: readonly StudyRecord[];
  artifacts: readonly ArtifactRecord[];
  tools: readonly ToolEntry[];
}) {
  return (
    <section className="panel">
      <h2>课程成果归档</h2>
      <p>这里只收录与本次报名关联的成果。</p>
      <LearningRecords records={records} />
      {artifacts.map((artifact) => {
        const name = tools.some((tool) => tool.id === artifact.module_id) ? toolName(tools, artifact.module_id) : "";
        return (
          <details key={artifact.task_id}>
            <summary>{artifact.chapter + " · " + name}</summary>
            <ResultMarkdown text={artifact.result} moduleId={artifact.module_id} />
          </details>
        );
      })}
    </section>
  );
}

function LearningRecords({ records }: { records: readonly StudyRecord[] }) {
  return (
    <details className="course-records">
      <summary>{"学习笔记与行动 · " + records.length + " 条"}</summary>
      {records.length === 0 ? <p>保存笔记或添加行动后，会自动收录在这里。</p> : null}
      {records.map((record) => (
        <article key={record.kind + ":" + record.id} className="saved-note">
          <strong>{record.kind === "note" ? "第 " + record.lesson_day + " 天 · " + record.title : record.title}</strong>
          {record.kind === "note" ? <NoteBody record={record} /> : <ActionBody record={record} />}
          <small className="muted">{recordLine(record)}</small>
          {record.kind === "note" ? <NoteVersions versions={record.versions} /> : null}
        </article>
      ))}
    </details>
  );
}

function NoteBody({ record }: { record: StudyRecord }) {
  return (
    <>
      <p className="preserve">{record.content}</p>
      {record.bottleneck ? <p className="preserve">{"卡壳点：" + record.bottleneck}</p> : null}
    </>
  );
}

function ActionBody({ record }: { record: StudyRecord }) {
  const due =
    record.due !== null && record.due !== undefined
      ? " · " + formatBeijingTime(record.due) + " 前完成（北京时间）"
      : "";
  return (
    <>
      <p>{(record.done ? "已完成" : "待完成") + due}</p>
      {record.tool_id ? <p>{"使用工具：" + (catalogue_name(record.tool_id) ?? record.tool_id)}</p> : null}
      {record.success_criteria ? <p className="preserve">{"完成标准：" + record.success_criteria}</p> : null}
    </>
  );
}

export function recordLine(record: StudyRecord): string {
  if (record.kind === "note") {
    return (
      "当前笔记" + (record.updated !== null ? " · " + formatBeijingTime(record.updated) + " 保存（北京时间）" : "")
    );
  }
  const created =
    record.created === null || record.created === undefined
      ? "创建时间未记录"
      : formatBeijingDate(record.created) + " 添加";
  return created + (record.updated !== null ? " · " + formatBeijingDate(record.updated) + " 更新" : "");
}
