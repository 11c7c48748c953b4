import { useEffect, useRef, useState } from "react";
import { useRequests } from "../shell";
import { formatBeijingTime } from "../ui/formatting";
import type { ActionRecord } from "./learning_records";
import { fetchLearning } from "./learning_snapshot_reply";
import { useOpenLearning } from "./learning_page_state";

type Shown = { state: "reading" } | { state: "found"; action: ActionRecord } | { state: "missing"; text: string };

const TEXT_NOT_FOUND = "这条行动暂时无法打开，请回到我的学习查看。";
const TEXT_READ_FAILED = "行动资料没有加载成功，请刷新页面后重试。";

export interface ActionContextProps {
  actionId: string;
  toolId: string;
  /** The action is not available: the tool page keeps its course choice and submission off. */
  onLoading: () => void;
  /** The action is there: tasks submitted now are filed under its enrolment. */
  onLoaded: (enrollmentId: string) => void;
}

/** "本次行动要求" above a tool page opened for an action (/tools/<tool>/action/<action>). */
export function ActionContext({ actionId, toolId, onLoading, onLoaded }: ActionContextProps) {
  const { shell_request } = useRequests();
  const openLearning = useOpenLearning();
  const [shown, setShown] = useState<Shown>({ state: "reading" });
  const reports = useRef({ onLoading, onLoaded });
  reports.current = { onLoading, onLoaded };

  useEffect(() => {
    let live = true;
    reports.current.onLoading();
    setShown({ state: "reading" });
    fetchLearning(shell_request).then(
      (snapshot) => {
        if (!live) return;
        const action = snapshot.actions.find((entry) => entry.id === actionId && entry.tool_id === toolId);
        if (!action) {
          setShown({ state: "missing", text: TEXT_NOT_FOUND });
          return;
        }
        reports.current.onLoaded(action.enrollment_id);
        setShown({ state: "found", action });
      },
      () => {
        if (live) setShown({ state: "missing", text: TEXT_READ_FAILED });
      },
    );
    return () => {
      live = false;
      reports.current.onLoading();
    };
  }, [shell_request, actionId, toolId]);

  return (
    <section className="panel action-context" aria-label="本次行动要求">
      {shown.state === "reading" ? <p role="status">正在打开行动要求…</p> : null}
      {shown.state === "found" ? (
        <>
          <h2>这次要完成的行动</h2>
          <p className="preserve">
            <strong>{shown.action.title}</strong>
          </p>
          {shown.action.success_criteria ? (
            <p className="preserve">{"完成标准：" + shown.action.success_criteria}</p>
          ) : null}
          <p>{"截止：" + formatBeijingTime(shown.action.due) + "（北京时间）"}</p>
          <small>按这条行动填写下方资料，确认后再生成。完成后回到学习页打卡。</small>
          <button
            type="button"
            className="text-button"
            onClick={() => openLearning(shown.action.enrollment_id, { actionTarget: shown.action.id })}
          >
            返回这条行动
          </button>
        </>
      ) : null}
      {shown.state === "missing" ? (
        <>
          <p role="status">{shown.text}</p>
          <button type="button" className="text-button" onClick={() => openLearning("", { actionTarget: null })}>
            返回我的学习
          </button>
        </>
      ) : null}
    </section>
  );
}
