import { useState, type FormEvent, type ReactNode } from "react";
import { error_message, is_outcome_unknown } from "../native/request_error";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useSingleFlight } from "../ui/useSingleFlight";
import { PasswordField } from "../ui/PasswordField";

interface Props {
  username: string;
  onBack: () => void;
  onExport: () => void;
  /** Resolves when the deletion was accepted; rejects with a user-facing error. */
  onConfirm: (password: string) => Promise<unknown>;
  onCheckStatus: () => void;
  processingNotice: ReactNode;
}

/** Confirmation of a whole-account deletion with the current password. */
export function AccountDeletionPage({ username, onBack, onExport, onConfirm, onCheckStatus, processingNotice }: Props) {
  const [password, setPassword] = useState("");
  const [acknowledged, setAcknowledged] = useState(false);
  const flight = useSingleFlight();
  const submitting = flight.busy !== null;
  const [unknown, setUnknown] = useState(false);
  const [error, setError] = useState("");

  const confirm = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (unknown || !acknowledged || password === "") return;
    await flight.run(true, async () => {
      setError("");
      try {
        await onConfirm(password);
      } catch (failure) {
        if (is_outcome_unknown(failure)) setUnknown(true);
        setError(error_message(failure));
      } finally {
        // The password is never kept after an attempt.
        setPassword("");
      }
    });
  };

  const locked = submitting || unknown;

  return (
    <section className="account-deletion lifecycle-page">
      <button type="button" className="back" disabled={submitting} onClick={onBack}>
        ← 返回账号与安全
      </button>
      <h1>注销账号</h1>
      <p>正在处理共同账号：{username}</p>
      <div className="panel">
        <h2>先保存需要保留的资料</h2>
        <p>可以先查看并导出资料与成果。是否导出由你决定，不影响提交注销。</p>
        <button type="button" className="button secondary" disabled={submitting} onClick={onExport}>
          查看与导出我的资料
        </button>
      </div>
      <div className="panel">
        <h2>注销会影响所有已登录设备</h2>
        <ul className="lifecycle-explanation">
          <li>同一账号在 Windows、安卓和 iPhone 上将停止访问，不能再提交新任务。</li>
          <li>尚未发送的任务会取消；已经发送的任务按实际处理结果结算。</li>
          <li>注销申请不能撤销，账号不能恢复。退款处理不阻塞注销。</li>
        </ul>
        {processingNotice}
        <form onSubmit={(event) => void confirm(event)}>
          <label className="field">
            <span>当前密码</span>
            <PasswordField
              name="currentPassword"
              aria-label="注销确认的当前密码"
              autoComplete="current-password"
              required
              disabled={locked}
              value={password}
              onChange={(event) => setPassword(event.currentTarget.value)}
            />
            <small>用于核验当前账号，不会修改密码。</small>
          </label>
          <label className="check-line">
            <input
              type="checkbox"
              disabled={locked}
              checked={acknowledged}
              onChange={(event) => setAcknowledged(event.currentTarget.checked)}
            />
            <span>我已了解这是共同账号注销，所有设备都会受到影响，且无法撤销。</span>
          </label>
          <ErrorAlert text={error} />
          {unknown ? (
            <div role="status">
              <p>没有收到明确回执，暂时无法确认申请结果。请先查看注销状态，不要重复提交。</p>
              <button type="button" className="button secondary" onClick={onCheckStatus}>
                查询本次注销状态
              </button>
            </div>
          ) : null}
          <button
            type="submit"
            className="button lifecycle-danger"
            disabled={locked || !acknowledged || password === ""}
          >
            {submitting ? "正在提交注销申请…" : "确认注销共同账号"}
          </button>
        </form>
      </div>
    </section>
  );
}
