import { useEffect, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { ErrorAlert } from "../ui/ErrorAlert";
import { SMS_FALLBACK, useActionRunner } from "./action_runner";
import { ActionRunnerStatus } from "./ActionRunnerStatus";
import { NewPasswordField } from "./NewPasswordField";
import { PhoneField } from "./PhoneField";
import { SmsCodeField } from "./SmsCodeField";
import { SmsPrivacyNotice } from "./SmsPrivacyNotice";
import { send_code_label, type DeviceFields } from "./sms_challenge";
import { is_sms_code, new_password_complaint } from "./sms_rules";
import { useSmsChallenge } from "./useSmsChallenge";

/** The hooks that let a password reset by SMS end with a clean sign-in. */
export interface SmsResetHooks {
  started: () => void;
  confirm: () => Promise<void>;
  finish: () => void;
}

interface Props {
  request: RequestFunction;
  device: () => DeviceFields;
  onBusy?: (busy: boolean) => void;
  onBack?: () => void;
  resetSession?: SmsResetHooks;
}

/** Password reset with an SMS code sent to the account's bound phone. */
export function PasswordResetPanel({ request, device, onBusy, onBack, resetSession }: Props) {
  const [confirming, setConfirming] = useState(false);
  const [done, setDone] = useState(false);
  const [confirmed, setConfirmed] = useState(false);
  const [confirmError, setConfirmError] = useState("");
  const [runnerBusy, setRunnerBusy] = useState(false);
  const runner = useActionRunner(setRunnerBusy);
  const sms = useSmsChallenge("recover", request, device, runner);
  const { phone, setPhone, challenge, fields, code, setCode, expired } = sms;
  const [password, setPassword] = useState("");
  const [confirm, setConfirm] = useState("");
  const confirmingRef = useRef(false);
  const onBusyRef = useRef(onBusy);
  onBusyRef.current = onBusy;

  const busy = runnerBusy || confirming || done;
  useEffect(() => {
    onBusyRef.current?.(busy);
  }, [busy]);
  useEffect(() => () => onBusyRef.current?.(false), []);

  const locked = runner.busy || runner.unknown || confirming;

  const dropChallenge = () => {
    sms.setChallenge(null);
    setCode("");
    setPassword("");
    setConfirm("");
  };

  const sendCode = () => sms.sendCode(locked, { starting: dropChallenge, sent: () => setPhone("") });

  const confirmSignOut = async () => {
    if (confirmingRef.current) return;
    if (!resetSession) {
      setConfirmed(true);
      return;
    }
    confirmingRef.current = true;
    setConfirming(true);
    setConfirmError("");
    try {
      await resetSession.confirm();
      if (runner.active()) setConfirmed(true);
    } catch (failure) {
      if (runner.active()) setConfirmError(error_message(failure, SMS_FALLBACK));
    } finally {
      confirmingRef.current = false;
      if (runner.active()) setConfirming(false);
    }
  };

  const reset = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!challenge || !fields || locked) return;
    const stop = (text: string) => runner.setError(text);
    if (expired) return stop("验证码已过期，请重新获取。");
    if (challenge.purpose !== "recover" || !is_sms_code(code)) return stop("请填写本次找回密码的六位验证码。");
    const complaint = new_password_complaint(password, confirm, "两次新密码不一致，请重新确认。");
    if (complaint) return stop(complaint);
    const body = { ...fields, challengeId: challenge.challengeId, code, requestId: crypto.randomUUID(), password };
    // The follow-up runs inside the action, so a replay of an unknown
    // outcome ends the same way; a refused "started" hook shows as the error.
    await runner.run(async () => {
      await request("/sms/password/reset", body);
      if (!runner.active()) return;
      resetSession?.started();
      setDone(true);
      dropChallenge();
      setPhone("");
      void confirmSignOut();
    });
  };

  if (done) {
    return (
      <section className="sms-panel" aria-live="polite">
        {confirmed ? (
          <>
            <p role="status">新密码已设置，原登录状态已清理，请重新登录。</p>
            <button
              type="button"
              className="button"
              onClick={() => (resetSession ? resetSession.finish() : onBack?.())}
            >
              返回登录
            </button>
          </>
        ) : (
          <>
            <p role="status">密码已重置，登录状态清理待确认。</p>
            <ErrorAlert text={confirmError} />
            <button type="button" className="button" disabled={confirming} onClick={() => void confirmSignOut()}>
              {confirming ? "正在核对…" : "重新核对退出状态"}
            </button>
          </>
        )}
      </section>
    );
  }

  const canReset = challenge !== null && is_sms_code(code) && !expired;

  return (
    <section className="sms-panel">
      <p className="muted">使用原账号绑定的手机号找回密码，资料、历史和权益会保留。</p>
      <form onSubmit={(event) => void reset(event)} aria-busy={runner.busy}>
        <fieldset disabled={runner.unknown}>
          {challenge ? (
            <>
              <p>
                接收号码：{challenge.maskedPhone ?? ""}
                <button type="button" className="text-button" disabled={locked} onClick={dropChallenge}>
                  重新填写手机号
                </button>
              </p>
              <p>验证码已提交发送，请查收。{expired ? "验证码已过期，请重新填写手机号获取。" : null}</p>
              <SmsCodeField name="短信验证码" value={code} onChange={setCode} />
              <NewPasswordField label="新密码" name="password" value={password} onChange={setPassword} />
              <NewPasswordField label="确认新密码" name="confirmPassword" value={confirm} onChange={setConfirm} />
              <button type="submit" className="button" disabled={!canReset || locked}>
                {confirming ? "正在核对…" : "确认重置密码"}
              </button>
            </>
          ) : (
            <>
              <PhoneField
                label="原账号手机号"
                aria-label="找回手机号"
                autoComplete="tel"
                value={phone}
                onChange={(event) => setPhone(event.currentTarget.value)}
              />
              <button type="button" className="button secondary" disabled={!sms.canSend(locked)} onClick={sendCode}>
                {send_code_label(sms.wait, null)}
              </button>
            </>
          )}
        </fieldset>
      </form>
      <ActionRunnerStatus runner={runner} unknownText="结果待确认，请保持当前页面并核对原请求。" />
      <SmsPrivacyNotice />
    </section>
  );
}
