import { useCallback, useEffect, useRef, useState } from "react";

export type NoticeKind = "success" | "warning" | "info";
export type Notice = { text: string; kind: NoticeKind };
export type NoticeHolder = {
  notice: Notice | null;
  setNotice: (text: string, kind?: NoticeKind) => void;
};

const VANISH_AFTER_MS = 8_000;

const KIND_LOOK: Record<NoticeKind, { symbol: string; title: string }> = {
  success: { symbol: "✓", title: "操作成功" },
  warning: { symbol: "!", title: "需要处理" },
  info: { symbol: "i", title: "操作提示" },
};

// The one notice of the shell: a new notice replaces the last; success and information notices
// vanish by themselves, a warning stays until closed.
export function use_notice_holder(): NoticeHolder {
  const [notice, set_notice] = useState<Notice | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>(undefined);

  const setNotice = useCallback((text: string, kind: NoticeKind = "success") => {
    clearTimeout(timer.current);
    if (text === "") {
      set_notice(null);
      return;
    }
    set_notice({ text, kind });
    if (kind !== "warning") timer.current = setTimeout(() => set_notice(null), VANISH_AFTER_MS);
  }, []);

  useEffect(() => () => clearTimeout(timer.current), []);
  return { notice, setNotice };
}

export function NoticeToast({ notice, onClose }: { notice: Notice | null; onClose: () => void }) {
  if (!notice) return null;
  const look = KIND_LOOK[notice.kind];
  return (
    <div
      className={`toast toast-${notice.kind}`}
      role={notice.kind === "warning" ? "alert" : "status"}
      aria-atomic="true"
    >
      <span className="notice-symbol" aria-hidden="true">
        {look.symbol}
      </span>
      <div>
        <strong>{look.title}</strong>
        <p>{notice.text}</p>
      </div>
      <button type="button" aria-label="关闭这条提示" onClick={onClose}>
        关闭
      </button>
    </div>
  );
}
