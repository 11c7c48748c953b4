import { BrandBlock } from "./BrandBlock";
import { IOS_COMPANION_POLICY } from "../native/ios_companion_policy";
import { ErrorAlert } from "../ui/ErrorAlert";
import { role_label, type SnapshotAccount } from "./account_records";
import { is_account_security_path } from "./view_paths";

interface Props {
  path: string;
  account: SnapshotAccount;
  pageError: string;
  busy: boolean;
  onSecurity: () => void;
  onSignOut: () => void;
}

/** What an account of a role the companion shell does not serve sees. */
export function RefusedRoleFrame({ path, account, pageError, busy, onSecurity, onSignOut }: Props) {
  if (is_account_security_path(path)) {
    // The account security page is mounted here by the account-security issue,
    // with recovery not offered and its back action going to /home.
    return <main className="lifecycle-receipt corvala-shell" data-view="account-security" />;
  }
  return (
    <main className="login">
      <section className="login-panel">
        <BrandBlock />
        <h1>暂不支持当前账号身份</h1>
        <p>{IOS_COMPANION_POLICY.unsupportedRoleMessage}</p>
        <button type="button" className="button secondary" onClick={onSecurity}>
          账号与安全
        </button>
        <p className="muted">
          当前账号：{account.username} · {role_label(account.role)}
        </p>
        <ErrorAlert text={pageError} />
        <button type="button" className="button" disabled={busy} onClick={onSignOut}>
          {busy ? "正在退出…" : "退出登录"}
        </button>
      </section>
    </main>
  );
}
