import { useEffect, useRef } from "react";
import { BACK_EVENT } from "../ui/back_event";

export type LeaveAction = "home" | "logout" | "update";

const TEXTS = {
  home: {
    name: "确认返回首页",
    heading: "还有未保存的修改",
    body: "返回首页会放弃这些尚未保存的修改，已保存的资料不受影响。",
    stay: "继续编辑",
    leave: "放弃修改并返回首页",
  },
  logout: {
    name: "确认退出登录",
    heading: "还有未发送的对话",
    body: "这些文字只暂存在本机。退出后若关闭应用，可能无法恢复；可先返回原对话发送或自行保存。",
    stay: "先不退出",
    leave: "继续退出登录",
  },
  update: {
    name: "确认立即更新",
    heading: "还有未发送的对话",
    body: "这些文字只暂存在本机，更新会关闭并重新打开应用，之后无法恢复。",
    stay: "先不更新",
    leave: "继续更新",
  },
} as const;

/** A question asked before leaving, waiting for its answer (true: leave). */
export interface LeaveQuestion {
  messages: string[];
  resolve: (leave: boolean) => void;
  action?: LeaveAction;
}

type Props = LeaveQuestion;

/** Asks whether to leave unsaved or unsent text behind. */
export function LeaveConfirmDialog({ messages, resolve, action = "home" }: Props) {
  const dialog = useRef<HTMLDialogElement>(null);
  const stayRef = useRef<() => void>(() => undefined);
  const resolveRef = useRef(resolve);
  resolveRef.current = resolve;
  const texts = TEXTS[action];

  useEffect(() => {
    const focused = document.activeElement as HTMLElement | null;
    const element = dialog.current;
    if (element && !element.open) {
      if (typeof element.showModal === "function") element.showModal();
      else element.setAttribute("open", "");
    }
    let stayed = false;
    const stay = () => {
      if (stayed) return;
      stayed = true;
      resolveRef.current(false);
      requestAnimationFrame(() => {
        if (focused && focused.isConnected) focused.focus();
      });
    };
    // While open, this dialog is the only handler of a back request.
    const back = (event: Event) => {
      event.preventDefault();
      event.stopImmediatePropagation();
      stay();
    };
    const cancel = (event: Event) => {
      event.preventDefault();
      stay();
    };
    window.addEventListener(BACK_EVENT, back, true);
    element?.addEventListener("cancel", cancel);
    stayRef.current = stay;
    return () => {
      window.removeEventListener(BACK_EVENT, back, true);
      element?.removeEventListener("cancel", cancel);
    };
  }, []);

  return (
    <dialog ref={dialog} className="handoff-review" aria-label={texts.name}>
      <h2>{texts.heading}</h2>
      {messages.map((message, index) => (
        <p key={index}>{message}</p>
      ))}
      <p>{texts.body}</p>
      <div className="handoff-review-actions">
        <button type="button" className="button secondary" onClick={() => stayRef.current()}>
          {texts.stay}
        </button>
        <button type="button" className="button" onClick={() => resolveRef.current(true)}>
          {texts.leave}
        </button>
      </div>
    </dialog>
  );
}
