import { useState, type FormEvent } from "react";
import type { FollowupRecord, GuidanceRecord, LessonRecord } from "./learning_records";
import { GuidanceMessage } from "./GuidanceMessage";
import { guidanceBaseline, guidanceOf, isBaselineOutdated, questionText } from "./guidance_rules";

export interface GuidanceBody {
  followupId: string;
  message: string;
  lessonId: string;
  expectedQuestion: string;
  expectedVersion: number;
}

/** The assistant's guidance for one follow-up; `send` answers the reply, or nothing after a
 *  failure. */
export function GuidanceEditor({
  followup,
  guidance,
  lessons,
  busy,
  send,
}: {
  followup: FollowupRecord;
  guidance: readonly GuidanceRecord[];
  lessons: readonly LessonRecord[];
  busy: boolean;
  send: (body: GuidanceBody) => Promise<{ version: number } | undefined>;
}) {
  const latest = guidanceOf(followup.id, guidance)[0];
  const [baseline, setBaseline] = useState(() => guidanceBaseline(followup, guidance));
  const [message, setMessage] = useState("");
  const [lessonId, setLessonId] = useState("");
  const outdated = isBaselineOutdated(baseline, followup, guidance);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const reply = await send({
      followupId: followup.id,
      message,
      lessonId,
      expectedQuestion: baseline.question,
      expectedVersion: baseline.version,
    });
    if (reply === undefined) return;
    setBaseline({ question: baseline.question, version: reply.version });
    setMessage("");
    setLessonId("");
  };

  return (
    <details className="guidance-editor">
      <summary>{"给学员发送指导" + (latest ? " / 查看已发内容" : "")}</summary>
      {latest ? (
        <>
          <p>{"最近发送 · " + questionText(latest.question)}</p>
          <GuidanceMessage record={latest} lessons={lessons} />
        </>
      ) : null}
      <form onSubmit={(event) => void submit(event)}>
        <label className="field">
          <span>给学员的具体指导</span>
          <textarea
            required
            maxLength={4_000}
            placeholder="写清楚下一步怎么做；这里的文字会直接显示给学员。"
            value={message}
            disabled={busy}
            onChange={(event) => setMessage(event.target.value)}
          />
        </label>
        <label className="field">
          <span>可以参考哪节课？（选填）</span>
          <select value={lessonId} disabled={busy} onChange={(event) => setLessonId(event.target.value)}>
            <option value="">不关联课程</option>
            {lessons
              .filter((lesson) => lesson.status === "published")
              .map((lesson) => (
                <option key={lesson.id} value={lesson.id}>
                  {"第" + lesson.day + "天 · " + lesson.title}
                </option>
              ))}
          </select>
        </label>
        <small className="muted">发送后学员可在“我的学习”查看，带教处理记录不会一并展示。</small>
        {outdated ? (
          <div className="profile-comparison" role="status">
            <p>问题或已发指导有更新，当前填写仍保留。核对后再发送。</p>
            <button
              type="button"
              className="text-button"
              onClick={() => setBaseline(guidanceBaseline(followup, guidance))}
            >
              已核对最新内容
            </button>
          </div>
        ) : null}
        <button type="submit" className="button" disabled={busy || outdated}>
          发送给学员
        </button>
      </form>
    </details>
  );
}
