import type { RequestFunction } from "../native/request_client";
import { EmptyNote } from "../ui/EmptyNote";
import { PencilIcon } from "../ui/icons";
import { formatBeijingTime } from "../ui/formatting";
import type { EnrollmentRecord, LearningSnapshot, LessonRecord, NoteRecord } from "./learning_records";
import { hasTool, toolName, type ToolEntry } from "./learning_rules";
import { NoteForm, type NoteSaveBody } from "./NoteForm";
import { NoteVersions } from "./NoteVersions";

export interface LessonPanelProps {
  snapshot: LearningSnapshot;
  enrollment: EnrollmentRecord;
  member: boolean;
  accountId: string;
  tools: readonly ToolEntry[];
  openLesson: string | null;
  focusCount: number;
  onOpenNote: (lessonId: string) => void;
  onCloseNote: () => void;
  onOpenTool: (toolId: string) => void;
  saveNote: (body: NoteSaveBody) => Promise<unknown>;
  reread: () => Promise<unknown>;
  request: RequestFunction;
}

/** "课程与笔记": the lessons of the enrolment's class with the saved notes and the note editor. */
export function LessonPanel(props: LessonPanelProps) {
  const { snapshot, enrollment } = props;
  const lessons = snapshot.lessons.filter((lesson) => lesson.class_id === enrollment.class_id);
  return (
    <section className="panel">
      <h2>课程与笔记</h2>
      {lessons.length === 0 ? (
        <p role="status">课程暂未发布。正式资料发布后可在这里学习；普通AI工具仍可按已有权限使用。</p>
      ) : null}
      {lessons.map((lesson) => (
        <Lesson key={lesson.id} lesson={lesson} {...props} />
      ))}
      {lessons.length === 0 ? <EmptyNote>讲师还没有发布课程。</EmptyNote> : null}
    </section>
  );
}

function Lesson({
  lesson,
  snapshot,
  enrollment,
  member,
  accountId,
  tools,
  openLesson,
  focusCount,
  onOpenNote,
  onCloseNote,
  onOpenTool,
  saveNote,
  reread,
  request,
}: LessonPanelProps & { lesson: LessonRecord }) {
  const note = snapshot.notes.find((entry) => entry.enrollment_id === enrollment.id && entry.lesson_id === lesson.id);
  return (
    <div className="lesson">
      <span className="lesson-day">{"第 " + lesson.day + " 天"}</span>
      <h3>{lesson.title}</h3>
      <span className="tag">
        {(lesson.status === "published" ? "已发布" : "草稿") + " · 第" + lesson.version + "版"}
      </span>
      <p className="preserve">{lesson.content}</p>
      {lesson.recommended.length > 0 ? (
        <div className="chips" role="group" aria-label="推荐工具">
          {lesson.recommended.map((toolId) => (
            <button
              key={toolId}
              type="button"
              className="chip"
              // A chip opens only a tool the account has; otherwise it just names it.
              disabled={!member || !hasTool(tools, toolId)}
              onClick={() => onOpenTool(toolId)}
            >
              {toolName(tools, toolId)}
            </button>
          ))}
        </div>
      ) : null}
      <small className="muted">推荐工具不改变你的已购权限。</small>
      {member ? (
        <button type="button" className="text-button" onClick={() => onOpenNote(lesson.id)}>
          写笔记 / 记录卡壳点 <PencilIcon aria-hidden="true" />
        </button>
      ) : null}
      {note ? <SavedNote note={note} snapshot={snapshot} /> : null}
      {member && openLesson === lesson.id ? (
        <NoteForm
          key={accountId + "|" + enrollment.id + "|" + lesson.id}
          accountId={accountId}
          enrollmentId={enrollment.id}
          lesson={lesson}
          saved={note ?? null}
          focusCount={focusCount}
          saveNote={saveNote}
          reread={reread}
          onClose={onCloseNote}
          request={request}
        />
      ) : null}
    </div>
  );
}

function SavedNote({ note, snapshot }: { note: NoteRecord; snapshot: LearningSnapshot }) {
  const record = snapshot.records.find((entry) => entry.kind === "note" && entry.id === note.id);
  return (
    <div className="saved-note">
      <strong>当前笔记</strong>
      <small className="note-saved-time muted">{formatBeijingTime(note.created) + " 保存（北京时间）"}</small>
      <p className="preserve">{note.content}</p>
      {note.bottleneck ? <p className="preserve">{"卡壳点：" + note.bottleneck}</p> : null}
      <NoteVersions versions={record?.versions ?? []} />
    </div>
  );
}
