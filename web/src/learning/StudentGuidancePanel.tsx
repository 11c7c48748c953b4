import type { FollowupRecord, GuidanceRecord, LessonRecord } from "./learning_records";
import { GuidanceMessage } from "./GuidanceMessage";
import { questionText, studentQuestions } from "./guidance_rules";

/** "我的问题与助教指导": the student's questions with the assistant's guidance. */
export function StudentGuidancePanel({
  followups,
  guidance,
  lessons,
}: {
  followups: readonly FollowupRecord[];
  guidance: readonly GuidanceRecord[];
  lessons: readonly LessonRecord[];
}) {
  const questions = studentQuestions(followups, guidance);
  return (
    <section className="panel student-guidance">
      <h2>我的问题与助教指导</h2>
      {questions.length === 0 ? <p>遇到不懂的地方，在课程笔记中记录卡壳点，助教会看到。</p> : null}
      {questions.map(({ followup, current, earlier }) => (
        <article key={followup.id} id={"guidance-" + followup.id} tabIndex={-1}>
          <h3>{questionText(followup.title)}</h3>
          {current ? (
            <GuidanceMessage record={current} lessons={lessons} />
          ) : (
            <p>这个问题已记录，助教尚未发送文字指导。</p>
          )}
          {earlier.length > 0 ? (
            <details>
              <summary>查看此前的指导</summary>
              {earlier.map((record) => (
                <div key={record.id}>
                  <p>{questionText(record.question)}</p>
                  <GuidanceMessage record={record} lessons={lessons} />
                </div>
              ))}
            </details>
          ) : null}
        </article>
      ))}
    </section>
  );
}
