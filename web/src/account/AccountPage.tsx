import type { FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { type AccountSnapshot, PanelBoundary, type RunOperation } from "../shell";
import { FormButton } from "../ui/FormButton";
import { LabeledField } from "../ui/LabeledField";
import { read_form } from "../ui/read_form";
import { AboutPanel } from "../update/AboutPanel";
import { PasswordField } from "../ui/PasswordField";
import { PasswordRuleField } from "./PasswordRuleField";
import { new_password_complaint } from "./sms_rules";

interface Props {
  snapshot: AccountSnapshot;
  /** The account line under the name, as the menu shows it. */
  accountLabel: string;
  /** The shell's operation runner is busy. */
  busy: boolean;
  request: RequestFunction;
  run_operation: RunOperation;
  /** Puts a text in the shell's error strip. */
  setError: (text: string) => void;
  /** The device identifier sent with credentials; may fail when the device is not ready. */
  deviceId: () => string;
  navigate: (path: string) => void;
}

const TEXT_MISMATCH = "两次新密码不一致，请重新确认。";

/** "My / about": who is signed in, the about box and the login-password form. */
export function AccountPage({
  snapshot,
  accountLabel,
  busy,
  request,
  run_operation,
  setError,
  deviceId,
  navigate,
}: Props) {
  const { account } = snapshot;
  const setup = snapshot.needsCredentialSetup === true;
  const name = account.name || account.username;

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const form = event.currentTarget;
    const values = read_form(event);
    const complaint = new_password_complaint(values.password ?? "", values.confirmPassword ?? "", TEXT_MISMATCH);
    if (complaint !== "") {
      setError(complaint);
      return;
    }
    const fields = setup
      ? { password: values.password, confirmPassword: values.confirmPassword }
      : {
          currentPassword: values.currentPassword ?? "",
          password: values.password,
          confirmPassword: values.confirmPassword,
        };
    void run_operation(async () => {
      await request("/credentials", { ...fields, username: account.username, deviceId: deviceId() });
      // Saved passwords do not stay on screen.
      form.reset();
    }, "登录信息已保存");
  };

  return (
    <>
      <div className="page-heading">
        <h1>我的 / 关于</h1>
      </div>
      <div className="cv-account-layout">
        <PanelBoundary reads={[name, accountLabel]}>
          <section className="panel cv-account-overview">
            <span className="avatar" aria-hidden="true">
              {Array.from(name)[0] ?? ""}
            </span>
            <h2>{name}</h2>
            <p>{accountLabel}</p>
            <button type="button" className="button secondary" onClick={() => navigate("/account/security")}>
              账号与安全
            </button>
            <AboutPanel />
          </section>
        </PanelBoundary>
        <PanelBoundary heading={setup ? "设置登录密码" : "修改登录密码"} reads={[setup]}>
          <section className="panel narrow">
            <h2>{setup ? "设置登录密码" : "修改登录密码"}</h2>
            <p>{setup ? "设置后即可用手机号和密码登录，现有记录会保留。" : "修改后，其他设备需要重新登录。"}</p>
            <form onSubmit={submit}>
              {!setup && (
                <LabeledField label="当前密码">
                  <PasswordField
                    name="currentPassword"
                    aria-label="当前密码"
                    autoComplete="current-password"
                    required
                  />
                </LabeledField>
              )}
              <LabeledField label="新密码（至少6位）">
                <PasswordRuleField
                  Input={PasswordField}
                  name="password"
                  aria-label="新密码（至少6位）"
                  autoComplete="new-password"
                  required
                />
              </LabeledField>
              <LabeledField label="确认新密码">
                <PasswordRuleField
                  Input={PasswordField}
                  name="confirmPassword"
                  aria-label="确认新密码"
                  autoComplete="new-password"
                  required
                />
              </LabeledField>
              <FormButton disabled={busy}>保存登录信息</FormButton>
            </form>
          </section>
        </PanelBoundary>
      </div>
    </>
  );
}
