import { useRef, useState, type FormEvent } from "react";
import { PasswordField } from "../ui/PasswordField";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { ErrorAlert } from "../ui/ErrorAlert";

export interface RecoveryAccount {
  id: string;
  name?: string;
  username: string;
  role: string;
  status: string;
}

export interface RecoveryOperator {
  id: string;
  username: string;
  role: string;
}

interface RecoveryCredential {
  id: string;
  username: string;
  token: string;
  expires: number | string;
}

const TECHNICAL_CHOICES = new Set(["member", "operations", "agent", "teacher", "assistant"]);
const RECORD_MIN = 10;
const RECORD_MAX = 500;
const PASSWORD_MAX = 128;

/** The accounts an operator may issue a recovery credential for, in list order. */
export function eligible_accounts(accounts: RecoveryAccount[], operator: RecoveryOperator): RecoveryAccount[] {
  const allowed = operator.role === "technical" ? TECHNICAL_CHOICES : new Set(["member"]);
  return accounts.filter(
    (account) => account.id !== operator.id && account.status === "active" && allowed.has(account.role),
  );
}

function expiry_text(expires: number | string): string {
  return new Date(expires).toLocaleString("zh-CN", { hour12: false });
}

/** Issues and revokes one-time sign-in recovery credentials for verified users. */
export function StaffPasswordRecovery({
  request,
  accounts,
  operator,
}: {
  request: RequestFunction;
  accounts: RecoveryAccount[];
  operator: RecoveryOperator;
}) {
  const [accountId, setAccountId] = useState("");
  const [record, setRecord] = useState("");
  const [confirmed, setConfirmed] = useState(false);
  const [password, setPassword] = useState("");
  const [credential, setCredential] = useState<RecoveryCredential | null>(null);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  // The form is rendered only while the panel is open: closed, it cannot be seen, and the desk's
  // first frame is drawn sooner without it. What was entered is kept here while it is closed.
  const [open, setOpen] = useState(false);
  // One identifier per attempt, so a repeated submission can be recognised by the service.
  const requestId = useRef(crypto.randomUUID());
  const choices = eligible_accounts(accounts, operator);

  const startAttempt = () => {
    requestId.current = crypto.randomUUID();
    setConfirmed(false);
    setCredential(null);
    setError("");
  };

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const chosen = choices.find((account) => account.id === accountId);
    const length = Array.from(record).length;
    if (busy || !chosen || length < RECORD_MIN || length > RECORD_MAX || !confirmed || password === "") return;
    setBusy(true);
    setError("");
    try {
      const issued = (await request("/password-recovery/issue", {
        username: chosen.username,
        reason: record,
        confirmed: true,
        requestId: requestId.current,
        currentPassword: password,
      })) as RecoveryCredential;
      setCredential(issued);
      setPassword("");
    } catch (failure) {
      setError(error_message(failure));
    } finally {
      setBusy(false);
    }
  };

  const revoke = async (shown: RecoveryCredential) => {
    setBusy(true);
    setError("");
    try {
      await request("/password-recovery/revoke", { id: shown.id });
      setCredential(null);
    } catch (failure) {
      setError(error_message(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="panel staff-password-recovery">
      <details open={open}>
        <summary
          onClick={(event) => {
            // Opened here rather than by the browser, so the form is in the frame that opens it.
            event.preventDefault();
            setOpen(!open);
          }}
        >
          协助找回登录密码
        </summary>
        {open && (
          <>
            <p className="muted">
              仅在你通过已有联系方式核实本人身份后操作。核验记录请写方式与结论，不填写身份证号、密码或其他敏感资料。
            </p>
            <form onSubmit={(event) => void submit(event)}>
              <fieldset className="recovery-fields" disabled={busy}>
                <label className="field">
                  <span>需要恢复的账号</span>
                  <select
                    name="account"
                    required
                    value={accountId}
                    onChange={(event) => {
                      setAccountId(event.currentTarget.value);
                      startAttempt();
                    }}
                  >
                    <option value="">请选择已核实的账号</option>
                    {choices.map((account) => (
                      <option key={account.id} value={account.id}>
                        {(account.name ?? "") + " · " + account.username}
                      </option>
                    ))}
                  </select>
                </label>
                <label className="field">
                  <span>身份核验记录</span>
                  <textarea
                    name="reason"
                    required
                    minLength={RECORD_MIN}
                    maxLength={RECORD_MAX}
                    value={record}
                    onChange={(event) => {
                      setRecord(event.currentTarget.value);
                      startAttempt();
                    }}
                  />
                </label>
                <label className="check-line">
                  <input
                    type="checkbox"
                    required
                    checked={confirmed}
                    onChange={(event) => setConfirmed(event.currentTarget.checked)}
                  />
                  <span>我已核实这是账号本人提出的找回请求</span>
                </label>
                <input
                  type="text"
                  name="operatorUsername"
                  value={operator.username}
                  autoComplete="username"
                  readOnly
                  hidden
                />
                <label className="field">
                  <span>你的当前登录密码</span>
                  <PasswordField
                    name="currentPassword"
                    aria-label="你的当前登录密码"
                    autoComplete="current-password"
                    required
                    maxLength={PASSWORD_MAX}
                    value={password}
                    onChange={(event) => setPassword(event.currentTarget.value)}
                  />
                  <small>用于确认本次操作；不要填写客户密码。</small>
                </label>
              </fieldset>
              <ErrorAlert text={error} />
              <button type="submit" className="button" disabled={busy}>
                {busy ? "正在创建…" : "创建一次性恢复凭据"}
              </button>
            </form>
            {credential && (
              <div className="invitation-reveal">
                <h3>{credential.username + " 的恢复凭据"}</h3>
                <code>{credential.token}</code>
                <p>
                  {"有效至 " +
                    expiry_text(credential.expires) +
                    "。请通过刚才核实的联系方式交给本人，在登录页“忘记密码”中自行设置新密码。新凭据会使该账号此前未用的恢复凭据失效。"}
                </p>
                <button type="button" className="text-button" disabled={busy} onClick={() => void revoke(credential)}>
                  撤销这份凭据
                </button>
                <button type="button" className="text-button" onClick={() => setCredential(null)}>
                  隐藏凭据
                </button>
              </div>
            )}
          </>
        )}
      </details>
    </section>
  );
}
