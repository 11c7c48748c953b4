import { is_native_host } from "../native/bridge";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useClientUpdate } from "./useClientUpdate";

/** The about area's update section; installing is offered only by the native host. */
export function UpdatePanel() {
  return is_native_host() ? <NativeUpdatePanel /> : null;
}

function NativeUpdatePanel() {
  const update = useClientUpdate();
  const { info, busy } = update;
  const version = info?.availableVersion;
  const summary = version
    ? `发现新版本 ${version}。`
    : info
      ? `当前 ${info.currentVersion} 已是最新版本。`
      : "可直接在Selvane内检查并安装新版。";

  return (
    <section className="client-update-panel">
      <h3>软件更新</h3>
      <p>{summary}</p>
      {version && info?.notes && <div className="client-update-notes preserve">{info.notes}</div>}
      <div className="client-update-actions">
        {version && (
          <button type="button" className="button" disabled={busy} onClick={() => void update.install()}>
            {busy ? "正在准备…" : "下载并安装"}
          </button>
        )}
        <button type="button" className="button secondary" disabled={busy} onClick={() => void update.check()}>
          {busy ? "正在检查…" : "检查更新"}
        </button>
      </div>
      {update.status && <p className="client-update-status">{update.status}</p>}
      <ErrorAlert text={update.error} />
      {info?.platform === "windows" && <small>Windows 更新安装时会关闭并重新打开Selvane。</small>}
    </section>
  );
}
