import { useEffect, useRef, useState } from "react";
import { useRequests } from "../shell";
import { formatBeijingTime } from "../ui/formatting";
import { isPastSession } from "./coaching_rules";
import { questionText } from "./guidance_rules";
import { fetchInbox, type CourseInboxReply, type InboxGuidance, type InboxSession } from "./course_inbox_reply";
import { useOpenLearning } from "./learning_page_state";

export const INBOX_PERIOD_MS = 30_000;
const ROWS_STEP = 4;

type Row = { kind: "session"; entry: InboxSession } | { kind: "guidance"; entry: InboxGuidance };

export interface InboxRowView {
  key: string;
  headline: string;
  subline: string;
  body: string;
  button: string;
  enrollmentId: string;
  elementId: string;
}

/** How a row reads, against the moment of the last successful read. */
export function inboxRowView(row: Row, reference: number): InboxRowView {
  if (row.kind === "guidance") {
    const { entry } = row;
    return {
      key: "guidance:" + entry.id,
      headline: "助教给你的指导",
      subline: entry.course + " · 发送于" + formatBeijingTime(entry.created) + "（北京时间）",
      body: questionText(entry.question),
      button: "查看助教指导",
      enrollmentId: entry.enrollment_id,
      elementId: "guidance-" + entry.followup_id,
    };
  }
  const { entry } = row;
  const past = isPastSession(entry, reference);
  return {
    key: "session:" + entry.id,
    headline: past ? "时间已过，请查看辅导安排" : entry.status === "proposed" ? "请确认辅导时间" : "辅导时间已约好",
    subline: entry.course + " · " + formatBeijingTime(entry.starts) + "（北京时间）",
    body: entry.topic,
    button: past || entry.status === "confirmed" ? "查看辅导安排" : "查看并确认时间",
    enrollmentId: entry.enrollment_id,
    elementId: "coaching-" + entry.id,
  };
}

function rows_of(reply: CourseInboxReply): Row[] {
  return [
    ...reply.sessions.map((entry): Row => ({ kind: "session", entry })),
    ...reply.guidance.map((entry): Row => ({ kind: "guidance", entry })),
  ];
}

/** "课程消息" on a member's home page: coaching times and guidance, kept fresh while in use. */
export default function CourseInbox() {
  const { shell_request } = useRequests();
  const openLearning = useOpenLearning();
  const [reply, setReply] = useState<CourseInboxReply | null>(null);
  const [failed, setFailed] = useState(false);
  const [shown, setShown] = useState(ROWS_STEP);
  const [reference, setReference] = useState(() => Date.now());
  const [reloads, setReloads] = useState(0);
  const reading = useRef(false);

  useEffect(() => {
    let live = true;
    reading.current = false;
    const read = () => {
      if (reading.current) return;
      reading.current = true;
      fetchInbox(shell_request).then(
        (next) => {
          if (!live) return;
          reading.current = false;
          setReply(next);
          setFailed(false);
          setReference(Date.now());
        },
        () => {
          if (!live) return;
          reading.current = false;
          setFailed(true);
        },
      );
    };
    read();
    const timer = window.setInterval(() => {
      if (document.visibilityState === "visible") read();
    }, INBOX_PERIOD_MS);
    window.addEventListener("focus", read);
    return () => {
      live = false;
      window.clearInterval(timer);
      window.removeEventListener("focus", read);
    };
  }, [shell_request, reloads]);

  const rows = reply ? rows_of(reply) : [];
  if (!failed && rows.length === 0) return null;
  const remaining = rows.length - shown;

  return (
    <section className="panel learning-inbox">
      <h2>课程消息</h2>
      {failed ? (
        <p role="status">
          课程消息暂时没有更新，可到“我的学习”查看，稍后会自动重试。
          <button
            type="button"
            className="text-button"
            onClick={() => {
              setFailed(false);
              setReloads((count) => count + 1);
            }}
          >
            重新读取课程消息
          </button>
        </p>
      ) : null}
      {rows.slice(0, shown).map((row) => {
        const view = inboxRowView(row, reference);
        return (
          <div key={view.key} className="learning-inbox-row">
            <div>
              <strong>{view.headline}</strong>
              <small>{view.subline}</small>
              <p>{view.body}</p>
            </div>
            <button
              type="button"
              className="button secondary"
              onClick={() => openLearning(view.enrollmentId, { elementTarget: view.elementId })}
            >
              {view.button}
            </button>
          </div>
        );
      })}
      {remaining > 0 ? (
        <button type="button" className="text-button" onClick={() => setShown((count) => count + ROWS_STEP)}>
          {"展开更多课程消息（还有" + remaining + "条）"}
        </button>
      ) : null}
    </section>
  );
}
