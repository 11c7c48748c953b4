import { useEffect, useRef } from "react";
import { ErrorAlert } from "../ui/ErrorAlert";
import type { UpdateView } from "./useClientUpdate";

const TEXT_DEFAULT_NOTES = "优化软件功能和使用体验。";

interface Props {
  update: UpdateView;
  open: boolean;
  onClose: () => void;
}

/** The modal offer of a newer version, with its notes and the installation's progress. */
export function UpdateDialog({ update, open, onClose }: Props) {
  const dialog = useRef<HTMLDialogElement>(null);
  const close_ref = useRef(onClose);
  close_ref.current = onClose;
  const version = update.info?.availableVersion;

  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    if (open && !element.open) {
      if (typeof element.showModal === "function") element.showModal();
      else element.setAttribute("open", "");
    } else if (!open && element.open) {
      if (typeof element.close === "function") element.close();
      else element.removeAttribute("open");
    }
  }, [open, version]);

  useEffect(() => {
    const element = dialog.current;
    if (!element) return;
    // Escape asks the owner to close, so its open flag stays the one truth.
    const cancel = (event: Event) => {
      event.preventDefault();
      close_ref.current();
    };
    element.addEventListener("cancel", cancel);
    return () => element.removeEventListener("cancel", cancel);
  }, [version]);

  if (!version) return null;
  return (
    <dialog ref={dialog} className="handoff-review client-update-dialog" aria-label="发现新版本">
      <span className="client-update-kicker">发现新版本</span>
      <h2>{`Selvane ${version} 可以更新`}</h2>
      <strong>更新内容</strong>
      <div className="client-update-notes preserve">{update.info?.notes ?? TEXT_DEFAULT_NOTES}</div>
      {update.status && <p className="client-update-status">{update.status}</p>}
      <ErrorAlert text={update.error} />
      <div className="client-update-actions">
        <button type="button" className="button" disabled={update.busy} onClick={() => void update.install()}>
          {update.busy ? "正在准备…" : "立即更新"}
        </button>
        <button type="button" className="button secondary" disabled={update.busy} onClick={onClose}>
          稍后更新
        </button>
      </div>
      <small>Windows 更新安装时会关闭并重新打开Selvane。</small>
    </dialog>
  );
}
