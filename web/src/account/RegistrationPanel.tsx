import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import type { AiNotice } from "../shell";
import { useActionRunner } from "./action_runner";
import { ActionRunnerStatus } from "./ActionRunnerStatus";
import { AiDataDisclosure } from "./AiDataDisclosure";
import { registration_ai_notice } from "./ai_notice";
import { NewPasswordField } from "./NewPasswordField";
import { PasswordField } from "../ui/PasswordField";
import { PhoneField } from "./PhoneField";
import { SmsCodeField } from "./SmsCodeField";
import { SmsPrivacyNotice } from "./SmsPrivacyNotice";
import { send_code_label, type DeviceFields } from "./sms_challenge";
import { is_sms_code, new_password_complaint } from "./sms_rules";
import { useSmsChallenge } from "./useSmsChallenge";

interface Props {
  request: RequestFunction;
  device: () => DeviceFields;
  available: boolean;
  onRegistered: (phone: string) => void;
  onBusy?: (busy: boolean) => void;
}

type NoticeRead = { state: "reading" } | { state: "shown"; notice: AiNotice } | { state: "none" };

/** Registration with an SMS code: a new account, or an old account without a
 *  phone number bound to it. */
export function RegistrationPanel({ request, device, available, onRegistered, onBusy }: Props) {
  const runner = useActionRunner(onBusy);
  const sms = useSmsChallenge("register", request, device, runner);
  const { phone, challenge, fields, code, setCode, expired } = sms;
  const [legacy, setLegacy] = useState(false);
  const [legacyUsername, setLegacyUsername] = useState("");
  const [legacyPassword, setLegacyPassword] = useState("");
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const [invite, setInvite] = useState("");
  const [agreement, setAgreement] = useState(false);
  const [aiAccepted, setAiAccepted] = useState(false);
  const [notice, setNotice] = useState<NoticeRead>({ state: "reading" });
  const noticeRead = useRef(0);

  const { active } = runner;
  const readNotice = useCallback(async () => {
    const read = ++noticeRead.current;
    setAiAccepted(false);
    setNotice({ state: "reading" });
    let shown: AiNotice | null = null;
    try {
      shown = registration_ai_notice(await request("/status"));
    } catch {
      shown = null;
    }
    if (read !== noticeRead.current || !active()) return;
    setNotice(shown ? { state: "shown", notice: shown } : { state: "none" });
  }, [request, active]);

  // The notice belongs to the form: while registration is off, no form and nothing to read.
  useEffect(() => {
    if (available) void readNotice();
  }, [readNotice, available]);

  if (!available) {
    return (
      <section className="sms-panel">
        <p className="muted">当前短信注册暂不可用，请稍后再试。</p>
      </section>
    );
  }

  const locked = runner.busy || runner.unknown;
  const sendCode = () => sms.sendCode(locked, { sent: () => setCode("") });

  const register = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!challenge || !fields || locked) return;
    const stop = (text: string) => runner.setError(text);
    if (challenge.purpose !== "register" || expired) return stop("验证码已过期，请重新获取。");
    if (!is_sms_code(code)) return stop("请填写本次注册的六位验证码。");
    if (!agreement) return stop("请先确认账号与资料使用说明。");
    if (legacy) {
      if (legacyUsername.trim() === "" || legacyPassword.trim() === "") {
        return stop("请填写原账号和密码，以保留原资料与权益。");
      }
    } else {
      const complaint = new_password_complaint(password, confirm, "两次密码不一致，请重新确认。");
      if (complaint) return stop(complaint);
    }
    const body: Record<string, unknown> = {
      ...fields,
      challengeId: challenge.challengeId,
      code,
      requestId: crypto.randomUUID(),
      agreement: true,
    };
    if (aiAccepted && notice.state === "shown") body.aiConsent = { accepted: true, version: notice.notice.version };
    if (legacy) {
      body.legacyUsername = legacyUsername.trim();
      body.legacyPassword = legacyPassword;
    } else {
      body.password = password;
      if (invite.trim() !== "") body.inviteToken = invite.trim();
    }
    const registeredPhone = phone.trim();
    void runner.run(async () => {
      try {
        await request("/sms/register", body);
      } catch (failure) {
        if ((failure as { code?: unknown }).code === "AI_CONSENT_OUTDATED" && runner.active()) void readNotice();
        throw failure;
      }
      if (!runner.active()) return;
      setCode("");
      setPassword("");
      setConfirm("");
      setInvite("");
      setLegacyPassword("");
      onRegistered(registeredPhone);
    });
  };

  const canRegister = challenge !== null && is_sms_code(code) && !expired && agreement;

  return (
    <section className="sms-panel">
      <p className="muted">手机号验证通过后创建账号。已有未绑定手机号的旧账号，可在下方绑定并保留资料、历史和权益。</p>
      <form onSubmit={register} aria-busy={runner.busy}>
        <fieldset disabled={runner.unknown}>
          <PhoneField
            label="手机号"
            aria-label="注册手机号"
            autoComplete="tel"
            value={phone}
            onChange={(event) => {
              sms.setPhone(event.currentTarget.value);
              sms.setChallenge(null);
              setCode("");
            }}
          />
          <button type="button" className="button secondary" disabled={!sms.canSend(locked)} onClick={sendCode}>
            {send_code_label(sms.wait, challenge)}
          </button>
          {challenge ? (
            <>
              <p>
                验证码已提交发送至 {challenge.maskedPhone ?? ""}。{expired ? "验证码已过期，请重新获取。" : null}
              </p>
              <SmsCodeField name="注册验证码" value={code} onChange={setCode} />
            </>
          ) : null}
          <label className="check-line">
            <input
              type="checkbox"
              checked={legacy}
              onChange={(event) => {
                setLegacy(event.currentTarget.checked);
                runner.setError("");
              }}
            />
            <span>我有尚未绑定手机号的旧账号</span>
          </label>
          {legacy ? (
            <>
              <label className="field">
                <span>原账号</span>
                <input
                  name="legacyUsername"
                  aria-label="原账号"
                  autoComplete="username"
                  value={legacyUsername}
                  onChange={(event) => setLegacyUsername(event.currentTarget.value)}
                />
              </label>
              <label className="field">
                <span>原登录密码</span>
                <PasswordField
                  name="legacyPassword"
                  aria-label="原登录密码"
                  autoComplete="current-password"
                  value={legacyPassword}
                  onChange={(event) => setLegacyPassword(event.currentTarget.value)}
                />
              </label>
              <p className="muted">验证后沿用原账号及密码，资料、历史和权益不变。</p>
            </>
          ) : (
            <>
              <NewPasswordField label="设置密码" name="password" value={password} onChange={setPassword}>
                <small>至少6位，可使用字母、数字和符号</small>
              </NewPasswordField>
              <NewPasswordField label="确认密码" name="confirmPassword" value={confirm} onChange={setConfirm} />
              <details className="staff-invitation-input">
                <summary>工作人员邀请（仅受邀人员填写）</summary>
                <label className="field">
                  <span>工作人员邀请码（选填）</span>
                  <input
                    name="inviteToken"
                    aria-label="工作人员邀请码（选填）"
                    maxLength={128}
                    value={invite}
                    onChange={(event) => setInvite(event.currentTarget.value)}
                  />
                  <small>普通客户留空。邀请码只决定受邀身份，仍须完成本次手机号验证。</small>
                </label>
              </details>
            </>
          )}
          <section className="registration-terms" aria-label="注册使用说明">
            <details className="registration-terms-detail">
              <summary>账号与资料使用说明</summary>
              <div className="registration-terms-body">
                <p>请妥善保管密码，不提交与任务无关的证件号码或客户私密资料。</p>
                <p>短信信息的用途、保存和保护方式见本页下方的短信说明。</p>
              </div>
            </details>
            <label className="check-line registration-terms-check">
              <input
                type="checkbox"
                required
                checked={agreement}
                onChange={(event) => setAgreement(event.currentTarget.checked)}
              />
              <span>我已阅读并确认账号与资料使用说明</span>
            </label>
            {notice.state === "shown" ? (
              <>
                <details className="registration-terms-detail">
                  <summary>AI 使用与数据说明</summary>
                  <div className="registration-terms-body">
                    <AiDataDisclosure notice={notice.notice} />
                  </div>
                </details>
                <label className="check-line registration-terms-check">
                  <input
                    type="checkbox"
                    checked={aiAccepted}
                    onChange={(event) => setAiAccepted(event.currentTarget.checked)}
                  />
                  <span>
                    同意 AI 使用与数据说明，将任务资料交由说明中的服务方处理
                    <span className="registration-terms-optional">（选填）</span>
                  </span>
                </label>
                <p className="registration-terms-hint">
                  不勾选也可注册；使用 AI 功能前仍需阅读并确认。之后可在设置中查看或撤回。
                </p>
              </>
            ) : notice.state === "reading" ? (
              <p className="registration-terms-unavailable" role="status">
                正在读取 AI 使用说明…
              </p>
            ) : (
              <div className="registration-terms-unavailable">
                本次可先完成注册，使用 AI 功能前再阅读并确认。
                <button type="button" className="text-button" onClick={() => void readNotice()}>
                  重新读取 AI 使用说明
                </button>
              </div>
            )}
          </section>
          <button type="submit" className="button" disabled={!canRegister || runner.busy}>
            {legacy ? "绑定旧账号" : "注册账号"}
          </button>
        </fieldset>
      </form>
      <ActionRunnerStatus runner={runner} unknownText="结果待确认，请保留当前页面并核对原请求。" />
      <SmsPrivacyNotice />
    </section>
  );
}
