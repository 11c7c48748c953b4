export type NoticeKind = "success" | "warning" | "info";
export type Notice = { text: string; kind: NoticeKind };
export type NoticeHolder = {
  setNotice: (text: string, kind?: NoticeKind) => void;
  /** Stops the vanishing timer; the holder's owner ends. */
  dispose: () => void;
};

const VANISH_AFTER_MS = 8_000;

const KIND_LOOK: Record<NoticeKind, { symbol: string; title: string }> = {
  success: { symbol: "✓", title: "操作成功" },
  warning: { symbol: "!", title: "需要处理" },
  info: { symbol: "i", title: "操作提示" },
};

// The one notice of the shell: a new notice replaces the last; success and information notices
// vanish by themselves, a warning stays until closed. `show` publishes the notice to show.
export function notice_holder(show: (notice: Notice | null) => void): NoticeHolder {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    setNotice(text, kind = "success") {
      clearTimeout(timer);
      if (text === "") {
        show(null);
        return;
      }
      show({ text, kind });
      if (kind !== "warning") timer = setTimeout(() => show(null), VANISH_AFTER_MS);
    },
    dispose: () => clearTimeout(timer),
  };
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
