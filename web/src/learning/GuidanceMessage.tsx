import { formatBeijingTime } from "../ui/formatting";
import type { GuidanceRecord, LessonRecord } from "./learning_records";

/** One guidance record with the lesson it refers to. */
export function GuidanceMessage({ record, lessons }: { record: GuidanceRecord; lessons: readonly LessonRecord[] }) {
  const lesson = record.lesson_id ? lessons.find((entry) => entry.id === record.lesson_id) : undefined;
  return (
    <div className="saved-note">
      <p className="preserve">{record.message}</p>
      <small className="muted">{formatBeijingTime(record.created) + " · 助教发送"}</small>
      {lesson ? (
        <details>
          <summary>{"查看参考课程：第" + lesson.day + "天 · " + lesson.title}</summary>
          <p className="preserve">{lesson.content}</p>
        </details>
      ) : record.lesson_id ? (
        <p>参考课程目前不可查看，请联系助教。</p>
      ) : null}
    </div>
  );
}
