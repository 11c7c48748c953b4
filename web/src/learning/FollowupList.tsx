import { useState, type FormEvent } from "react";
import { formatLocalDateTime } from "../ui/formatting";
import type { FollowupHistoryEntry, FollowupRecord, GuidanceRecord, LessonRecord } from "./learning_records";
import { GuidanceEditor, type GuidanceBody } from "./GuidanceEditor";

export interface FollowupBody {
  id: string;
  status: "done";
  response: string;
  expectedTitle: string;
  expectedResponse: string;
}

const statusTag = (status: string) => (status === "done" ? "已处理" : "待跟进");

export interface FollowupListProps {
  followups: readonly FollowupRecord[];
  history: readonly FollowupHistoryEntry[];
  guidance: readonly GuidanceRecord[];
  lessons: readonly LessonRecord[];
  assistant: boolean;
  busy: boolean;
  sendGuidance: (body: GuidanceBody) => Promise<{ version: number } | undefined>;
  record: (body: FollowupBody) => Promise<unknown>;
}

/** "待跟进事项": the enrolment's follow-ups; an assistant answers and records them. */
export function FollowupList({
  followups,
  history,
  guidance,
  lessons,
  assistant,
  busy,
  sendGuidance,
  record,
}: FollowupListProps) {
  return (
    <section className="panel">
      <h2>待跟进事项</h2>
      {followups.map((followup) => {
        const earlier = history.filter((entry) => entry.followup_id === followup.id);
        return (
          <div key={followup.id} className="followup">
            <span className="tag">{statusTag(followup.status)}</span>
            <h3>{followup.title}</h3>
            {followup.response ? <p className="preserve">{followup.response}</p> : null}
            {earlier.length > 0 ? (
              <details className="followup-history">
                <summary>查看此前记录</summary>
                {earlier.map((entry) => (
                  <article key={entry.id}>
                    <small>{"存档于 " + formatLocalDateTime(entry.recorded) + " · " + statusTag(entry.status)}</small>
                    <p>{entry.title}</p>
                    <p className="preserve">{entry.response || "当时尚未填写回复。"}</p>
                  </article>
                ))}
              </details>
            ) : null}
            {assistant ? (
              <>
                <GuidanceEditor
                  followup={followup}
                  guidance={guidance}
                  lessons={lessons}
                  busy={busy}
                  send={sendGuidance}
                />
                <FollowupRecordForm followup={followup} busy={busy} record={record} />
              </>
            ) : null}
          </div>
        );
      })}
    </section>
  );
}

function FollowupRecordForm({
  followup,
  busy,
  record,
}: {
  followup: FollowupRecord;
  busy: boolean;
  record: (body: FollowupBody) => Promise<unknown>;
}) {
  const [baseline, setBaseline] = useState({ title: followup.title, response: followup.response });
  const [text, setText] = useState("");
  const changedElsewhere = followup.title !== baseline.title || followup.response !== baseline.response;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const reply = await record({
      id: followup.id,
      status: "done",
      response: text,
      expectedTitle: baseline.title,
      expectedResponse: baseline.response,
    });
    if (reply === undefined) return;
    setBaseline({ title: baseline.title, response: text });
    setText("");
  };

  return (
    <form onSubmit={(event) => void submit(event)}>
      <textarea
        aria-label="带教内部处理记录"
        required
        maxLength={2_000}
        value={text}
        disabled={busy}
        onChange={(event) => setText(event.target.value)}
      />
      {changedElsewhere ? (
        <div className="profile-comparison" role="status">
          <p>这条问题或回复已有更新，当前填写仍保留。请先核对上方最新内容。</p>
          <p>{"开始填写时的问题：" + baseline.title}</p>
          <button
            type="button"
            className="text-button"
            disabled={busy}
            onClick={() => setBaseline({ title: followup.title, response: followup.response })}
          >
            已核对，继续编辑当前回复
          </button>
        </div>
      ) : null}
      <button type="submit" className="button" disabled={busy || changedElsewhere}>
        完成跟进
      </button>
    </form>
  );
}
