import { useEffect, useState } from "react";
import { UpdateDialog } from "./UpdateDialog";
import { announce_version } from "./update_session";
import { useClientUpdate } from "./useClientUpdate";

/** The shell's strip announcing a newer version; its dialog opens by itself once per version. */
export function UpdateNotice() {
  const [open, set_open] = useState(false);
  // An installation stopped on unsaved work has opened that work on its page: the modal dialog
  // gives way, so the warning shows and the work can be reached.
  const update = useClientUpdate({ quiet: true, onStopped: () => set_open(false) });
  const version = update.info?.availableVersion;

  useEffect(() => {
    if (version && announce_version(version)) set_open(true);
  }, [version]);

  if (!version) return null;
  return (
    <>
      <section className="client-update-notice">
        <div>
          <strong>{`Selvane ${version} 可以更新`}</strong>
          <span>启动时会提醒，也可从这里随时查看更新内容。</span>
        </div>
        <button type="button" className="button" onClick={() => set_open(true)}>
          {update.busy ? "正在更新…" : "查看并更新"}
        </button>
        {!open && update.status && <p className="client-update-status">{update.status}</p>}
        {!open && update.error && (
          <p className="error" role="alert">
            {update.error}
          </p>
        )}
      </section>
      <UpdateDialog update={update} open={open} onClose={() => set_open(false)} />
    </>
  );
}
