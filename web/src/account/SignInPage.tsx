import { useEffect, useState, type FormEvent, type MouseEvent, type ReactNode } from "react";
import { login_device } from "../native/bridge";
import { error_message } from "../native/request_error";
import { BRAND, BrandBlock, runtime_status_labels, type SignInPageProps } from "../shell";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useSingleFlight } from "../ui/useSingleFlight";
import { PasswordField } from "../ui/PasswordField";
import { PasswordResetPanel } from "./PasswordResetPanel";
import { PhoneField } from "./PhoneField";
import { RegistrationPanel } from "./RegistrationPanel";
import type { DeviceFields } from "./sms_challenge";
import { is_valid_phone } from "./sms_rules";

// The props are what the shell gives the page shown while nobody is signed in.
export type { SignInPageProps };

type Mode = "login" | "register" | "help";

const TITLES: Record<Mode, string> = { register: "注册新账号", help: "找回登录密码", login: "登录工作台" };
const SUBTITLES: Record<Mode, string> = {
  register: "验证手机号并设置密码，创建你的工作台账号。",
  help: "用原账号绑定的手机号验证后设置新密码，资料和权益会保留。",
  login: "输入手机号和密码，进入你的工作台。",
};

export function sign_in_mode(path: string, iosCompanion: boolean): Mode {
  if (path === "/register" && !iosCompanion) return "register";
  if (path === "/login-help") return "help";
  return "login";
}

/** Sign-in, registration and password reset: what a signed-out user sees. */
export function SignInPage(props: SignInPageProps) {
  const { path, navigate, request, onLogin, device, runtimeStatus, iosCompanion, resetSession } = props;
  const mode = sign_in_mode(path, iosCompanion);
  const [phone, setPhone] = useState("");
  const [error, setError] = useState("");
  const [success, setSuccess] = useState("");
  const flight = useSingleFlight();
  const submitting = flight.busy !== null;
  const [subBusy, setSubBusy] = useState(false);

  useEffect(() => {
    setSubBusy(false);
    setError("");
  }, [path]);

  useEffect(() => {
    if ((iosCompanion && path === "/register") || path === "/device-recovery") navigate("/login", true);
  }, [path, iosCompanion, navigate]);

  const go = (target: string) => {
    if (submitting || subBusy) return;
    setError("");
    setSuccess("");
    navigate(target);
  };

  const link = (target: string, text: ReactNode, className?: string) => (
    <a
      href={target}
      className={className}
      onClick={(event: MouseEvent<HTMLAnchorElement>) => {
        event.preventDefault();
        go(target);
      }}
    >
      {text}
    </a>
  );

  const deviceFields = (): DeviceFields => ({ ...login_device(), deviceId: device() });

  const signIn = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (submitting) return;
    const form = new FormData(event.currentTarget);
    const typedPhone = String(form.get("phone") ?? "").trim();
    setError("");
    if (!is_valid_phone(typedPhone)) {
      setError("请填写正确的手机号。");
      return;
    }
    await flight.run(true, async () => {
      try {
        const body = {
          phone: typedPhone,
          password: String(form.get("password") ?? ""),
          platform: login_device().platform,
          deviceId: device(),
        };
        await request("/login", body);
        await onLogin();
      } catch (failure) {
        setError(error_message(failure, "登录未完成，请稍后重试。"));
      }
    });
  };

  return (
    <main className="login">
      <div className="login-art">
        <BrandBlock />
        <h1>
          经营有方向，
          <br />
          每一步都有记录。
        </h1>
        <p>
          内容工具、会员管理和学习陪跑，
          <br />
          在一个工作台里完成。
        </p>
      </div>
      <section className="login-panel">
        <div className="login-mobile-brand">
          <BrandBlock />
        </div>
        {mode !== "login" ? link("/login", "← 返回登录", "back") : null}
        <h1>{TITLES[mode]}</h1>
        <p className="muted">{SUBTITLES[mode]}</p>
        {mode === "register" ? (
          <RegistrationPanel
            request={request}
            device={deviceFields}
            available={runtimeStatus?.smsRegistrationAvailable === true}
            onBusy={setSubBusy}
            onRegistered={(registered) => {
              setPhone(registered);
              navigate("/login");
              setSuccess("手机号已验证，请用刚设置的密码登录。");
            }}
          />
        ) : mode === "help" ? (
          <PasswordResetPanel
            request={request}
            device={deviceFields}
            onBusy={setSubBusy}
            onBack={() => go("/login")}
            resetSession={resetSession}
          />
        ) : (
          <form onSubmit={(event) => void signIn(event)} aria-busy={submitting}>
            <PhoneField
              label="手机号"
              aria-label="登录手机号"
              autoComplete="username"
              required
              value={phone}
              onChange={(event) => setPhone(event.currentTarget.value)}
            />
            <label className="field">
              <span>密码</span>
              <PasswordField name="password" aria-label="密码" autoComplete="current-password" required />
            </label>
            <ErrorAlert text={error} />
            {success ? (
              <p className="auth-success" role="status">
                {success}
              </p>
            ) : null}
            <button type="submit" className="button" disabled={submitting}>
              {submitting ? "正在登录…" : "登录"}
            </button>
          </form>
        )}
        {mode === "register" ? (
          <div className="auth-links">
            <span>已有账号？ {link("/login", "去登录")}</span>
          </div>
        ) : mode === "login" ? (
          <div className="auth-links">
            {!iosCompanion ? <span>还没有账号？ {link("/register", "注册新账号")}</span> : null}
            {link("/login-help", "忘记密码")}
          </div>
        ) : null}
        <small className="auth-footnote">{runtime_status_labels(runtimeStatus).notice}</small>
        <small className="brand-support">{BRAND.support}</small>
      </section>
    </main>
  );
}
