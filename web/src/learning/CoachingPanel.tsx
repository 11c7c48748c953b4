import { useState, type FormEvent } from "react";
import { formatBeijingTime } from "../ui/formatting";
import { readBeijingInput } from "../ui/beijing_time";
import { cardControls, coachingStateLabel, isOpenSession } from "./coaching_rules";
import type { CoachingEventRecord, CoachingSessionRecord, EnrollmentRecord } from "./learning_records";
import { freshIdentity, identityFor } from "./request_identity";

export type CoachingChange =
  | { topic: string; method: string; starts: number; duration: number; requestId: string }
  | { id: string; status: "confirmed" | "completed" | "cancelled"; note: string; expectedVersion: number };

export interface CoachingPanelProps {
  enrollment: EnrollmentRecord;
  role: string;
  sessions: readonly CoachingSessionRecord[];
  events: readonly CoachingEventRecord[];
  busy: boolean;
  /** POST /coaching-session with the enrolment added; the reply, or nothing after a failure. */
  save: (change: CoachingChange) => Promise<unknown>;
}

/** "一对一辅导安排" of the selected enrolment; made anew for each enrolment. */
export function CoachingPanel({ enrollment, role, sessions, events, busy, save }: CoachingPanelProps) {
  const now = Date.now();
  return (
    <section className="panel coaching-sessions">
      <h2>一对一辅导安排</h2>
      <p>
        {(enrollment.assistant_name ? "负责助教：" + enrollment.assistant_name + "。" : "") +
          "助教提出时间，学员确认后按约定方式参加。"}
      </p>
      {sessions.length === 0 ? <p>目前还没有辅导安排。</p> : null}
      {sessions.map((session) => (
        <CoachingSessionCard
          key={session.id}
          session={session}
          events={events.filter((event) => event.session_id === session.id)}
          role={role}
          now={now}
          busy={busy}
          save={save}
        />
      ))}
      {role === "assistant" ? (
        <details>
          <summary>提出新的辅导安排</summary>
          <CoachingProposalForm busy={busy} save={save} />
        </details>
      ) : null}
    </section>
  );
}

interface ProposalState {
  topic: string;
  method: string;
  time: string;
  duration: number;
}

const NEW_PROPOSAL: ProposalState = { topic: "", method: "", time: "", duration: 30 };

function CoachingProposalForm({ busy, save }: { busy: boolean; save: CoachingPanelProps["save"] }) {
  const [form, setForm] = useState(NEW_PROPOSAL);
  const [identity, setIdentity] = useState(freshIdentity);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const starts = readBeijingInput(form.time);
    if (starts === null) return;
    const content = { topic: form.topic, method: form.method, starts, duration: form.duration };
    const used = identityFor(identity, content);
    setIdentity(used);
    const reply = await save({ ...content, requestId: used.id });
    if (reply === undefined) return;
    setForm(NEW_PROPOSAL);
    setIdentity(freshIdentity());
  };

  return (
    <form onSubmit={(event) => void submit(event)}>
      <label className="field">
        <span>这次主要解决什么问题？</span>
        <input
          required
          maxLength={500}
          placeholder="例如：一起完成第一条口播视频"
          value={form.topic}
          disabled={busy}
          onChange={(event) => setForm({ ...form, topic: event.target.value })}
        />
      </label>
      <label className="field">
        <span>开始时间（北京时间）</span>
        <input
          type="datetime-local"
          required
          value={form.time}
          disabled={busy}
          onChange={(event) => setForm({ ...form, time: event.target.value })}
        />
      </label>
      <label className="field">
        <span>预计多久（分钟）</span>
        <input
          type="number"
          required
          min={15}
          max={180}
          value={form.duration}
          disabled={busy}
          onChange={(event) => setForm({ ...form, duration: Number(event.target.value) })}
        />
      </label>
      <label className="field">
        <span>学员怎么参加？</span>
        <textarea
          required
          maxLength={1_000}
          placeholder="例如：到时打开双方约定的会议，写清联系或进入方式"
          value={form.method}
          disabled={busy}
          onChange={(event) => setForm({ ...form, method: event.target.value })}
        />
      </label>
      <small className="muted">保存后学员可在“我的学习”中确认。这里只记录安排，不会自动建立会议或发送外部消息。</small>
      <button type="submit" className="button" disabled={busy}>
        保存安排，等待学员确认
      </button>
    </form>
  );
}

type EditMode = "completed" | "cancelled";

function CoachingSessionCard({
  session,
  events,
  role,
  now,
  busy,
  save,
}: {
  session: CoachingSessionRecord;
  events: readonly CoachingEventRecord[];
  role: string;
  now: number;
  busy: boolean;
  save: CoachingPanelProps["save"];
}) {
  const [editing, setEditing] = useState<{ mode: EditMode; version: number } | null>(null);
  const [text, setText] = useState("");
  const controls = cardControls(role, session, now);
  const open = isOpenSession(session.status);

  const start_editing = (mode: EditMode) => {
    setEditing({ mode, version: session.version });
    setText("");
  };

  const confirm = () => void save({ id: session.id, status: "confirmed", note: "", expectedVersion: session.version });

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!editing) return;
    const reply = await save({ id: session.id, status: editing.mode, note: text, expectedVersion: editing.version });
    if (reply === undefined) return;
    setEditing(null);
    setText("");
  };

  const moved = editing !== null && open && session.version !== editing.version;

  return (
    <article className="coaching-session" id={"coaching-" + session.id} tabIndex={-1}>
      <span className="tag">{coachingStateLabel(session.status)}</span>
      <h3>{session.topic}</h3>
      <p>
        <strong>{formatBeijingTime(session.starts) + "（北京时间）"}</strong>
        {" · " + session.duration + "分钟"}
      </p>
      <p className="preserve">{"参加方式：" + session.method}</p>
      {session.note ? (
        <p className="preserve">{(session.status === "cancelled" ? "取消原因" : "辅导结果") + "：" + session.note}</p>
      ) : null}
      {controls.pastProposal ? <p>这个时间已经过去，请联系助教重新安排。</p> : null}
      {controls.confirm ? (
        <button type="button" className="button" disabled={busy} onClick={confirm}>
          确认这个时间
        </button>
      ) : null}
      {controls.cancel || controls.recordResult !== "none" ? (
        <div className="action-controls">
          {controls.recordResult !== "none" ? (
            <button
              type="button"
              className="text-button"
              disabled={busy || controls.recordResult === "waiting"}
              onClick={() => start_editing("completed")}
            >
              {controls.recordResult === "waiting" ? "开始后可记录辅导结果" : "记录辅导结果"}
            </button>
          ) : null}
          {controls.cancel ? (
            <button type="button" className="text-button" disabled={busy} onClick={() => start_editing("cancelled")}>
              取消这次安排
            </button>
          ) : null}
        </div>
      ) : null}
      {editing ? (
        <form onSubmit={(event) => void submit(event)}>
          <label className="field">
            <span>{editing.mode === "completed" ? "实际解决了什么问题？" : "为什么取消？需要改到什么时候？"}</span>
            <textarea
              required
              maxLength={2_000}
              value={text}
              disabled={busy}
              onChange={(event) => setText(event.target.value)}
            />
          </label>
          {moved ? <p role="alert">安排已有更新，填写内容仍保留。请核对上方状态，取消编辑后再操作。</p> : null}
          {!open ? <p role="alert">这次安排已经结束。当前填写仍保留，可自行复制；不能再覆盖已保存的结果。</p> : null}
          <button type="submit" className="button" disabled={busy || moved || !open}>
            {editing.mode === "completed" ? "保存结果并标记完成" : "确认取消安排"}
          </button>
          <button type="button" className="button secondary" disabled={busy} onClick={() => setEditing(null)}>
            取消编辑，保留原安排
          </button>
        </form>
      ) : null}
      {events.length > 0 ? (
        <details>
          <summary>查看安排记录</summary>
          {events.map((event) => (
            <p key={event.id} className="preserve">
              {formatBeijingTime(event.created) +
                " · " +
                (event.actor_role === "assistant" ? "助教" : "学员") +
                " · " +
                coachingStateLabel(event.status)}
              {event.note ? "\n" + event.note : ""}
            </p>
          ))}
        </details>
      ) : null}
    </article>
  );
}
