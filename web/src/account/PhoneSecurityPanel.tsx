import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { login_device, type DeviceIdentity } from "../native/bridge";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { sms_api } from "../native/sms_api";
import { SMS_FALLBACK, useActionRunner } from "./action_runner";
import { ActionRunnerStatus } from "./ActionRunnerStatus";
import {
  challenge_body,
  CODE_SUBMIT_LABELS,
  phone_purpose,
  purposes_missing,
  PURPOSE_GUIDANCE,
  read_old_phone_proof,
  read_phone_status,
  read_sms_challenge,
  type OldPhoneProof,
  type PhoneStatus,
} from "./phone_flow";
import { is_challenge_expired, resend_wait, type SmsChallenge } from "./sms_challenge";
import { SmsCodeField } from "./SmsCodeField";
import { SmsPrivacyNotice } from "./SmsPrivacyNotice";
import { is_sms_code, is_valid_phone, sms_retry_at } from "./sms_rules";
import { useClock } from "./useClock";

const TEXT_PROOF_EXPIRED = "旧手机号验证已过期，请重新开始换绑。";
const TEXT_UNKNOWN = "结果尚未确认，请核对原请求，不要重新发起绑定或换绑。";

/** The phone sub-page: bind a login phone, or change it by proving the old phone first. */
export function PhoneSecurityPanel({
  request,
  onBusy,
}: {
  request: RequestFunction;
  onBusy?: (busy: boolean) => void;
}) {
  const api = sms_api(request);
  const runner = useActionRunner(onBusy);
  const [status, setStatus] = useState<PhoneStatus | null>(null);
  const [readError, setReadError] = useState("");
  const [loading, setLoading] = useState(false);
  const [open, setOpen] = useState(false);
  const [phone, setPhone] = useState("");
  const [password, setPassword] = useState("");
  const [code, setCode] = useState("");
  const [challenge, setChallenge] = useState<SmsChallenge | null>(null);
  const [proof, setProof] = useState<OldPhoneProof | null>(null);
  const [blockedUntil, setBlockedUntil] = useState(0);
  const [notice, setNotice] = useState("");
  // The clock ticks only while a wait, a code or a proof of the flow has yet to run out.
  const now = useClock(
    Math.max(blockedUntil, challenge?.resendAt ?? 0, challenge?.expiresAt ?? 0, proof?.expiresAt ?? 0),
  );
  // The device of the flow's first challenge: every later challenge of the flow carries it too.
  const flowDevice = useRef<DeviceIdentity | null>(null);
  const reading = useRef(false);
  const live = useRef(true);

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const readStatus = useCallback(async () => {
    if (reading.current) return;
    reading.current = true;
    setLoading(true);
    setReadError("");
    try {
      const reply = read_phone_status(await sms_api(request).status());
      if (live.current) setStatus(reply);
    } catch (failure) {
      if (live.current) setReadError(error_message(failure, SMS_FALLBACK));
    } finally {
      reading.current = false;
      if (live.current) setLoading(false);
    }
  }, [request]);

  useEffect(() => {
    void readStatus();
  }, [readStatus]);

  const purpose = phone_purpose(status, proof);
  const busy = runner.busy || runner.unknown || loading;
  const wait = resend_wait(blockedUntil, challenge, now);
  const available = status?.availablePurposes.includes(purpose) ?? false;
  const needsPhone = purpose !== "change_old";
  const proofExpired = proof !== null && !(proof.expiresAt > now);
  const expired = challenge !== null && is_challenge_expired(challenge, now);

  const resetFlow = () => {
    setPhone("");
    setPassword("");
    setCode("");
    setChallenge(null);
    setProof(null);
    flowDevice.current = null;
    runner.setError("");
  };

  const requestChallenge = () => {
    if (busy || !available || wait > 0 || (needsPhone && !is_valid_phone(phone))) return;
    if (proofExpired) {
      runner.setError(TEXT_PROOF_EXPIRED);
      return;
    }
    let device: DeviceIdentity;
    try {
      device = flowDevice.current ?? login_device();
    } catch (failure) {
      runner.setError(error_message(failure, SMS_FALLBACK));
      return;
    }
    const body = challenge_body(purpose, device, { phone, password, proof }, crypto.randomUUID());
    setCode("");
    void runner.run(async () => {
      let reply: SmsChallenge;
      try {
        reply = read_sms_challenge(await api.challenge(body));
      } catch (failure) {
        if (runner.active()) setBlockedUntil(sms_retry_at(failure));
        throw failure;
      }
      if (!runner.active()) return;
      flowDevice.current = device;
      setChallenge(reply);
      setPhone("");
      setPassword("");
      setBlockedUntil(reply.resendAt);
    });
  };

  const submitCode = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (busy || !challenge || !is_sms_code(code) || expired) return;
    const body = { challengeId: challenge.challengeId, code, requestId: crypto.randomUUID() };
    if (challenge.purpose === "change_old") {
      void runner.run(async () => {
        const held = read_old_phone_proof(await api.verifyOld(body));
        if (!runner.active()) return;
        setProof(held);
        setChallenge(null);
        setCode("");
        setBlockedUntil(0);
      });
      return;
    }
    const binding = challenge.purpose === "bind";
    void runner.run(async () => {
      const reply = (await (binding ? api.bind(body) : api.change(body))) as Partial<PhoneStatus> | null;
      if (!runner.active()) return;
      setStatus((held) =>
        held
          ? {
              ...held,
              bound: reply?.bound === true,
              maskedPhone: String(reply?.maskedPhone ?? ""),
              version: reply?.version,
            }
          : held,
      );
      resetFlow();
      setOpen(false);
      setNotice(binding ? "手机号已绑定，原账号与权益保留。" : "手机号已更新，当前登录保留，其他登录已撤销。");
      void readStatus();
    });
  };

  const missing = status !== null && purposes_missing(status);
  const phoneValid = !needsPhone || is_valid_phone(phone);
  const passwordGiven = purpose === "change_new" || password !== "";

  return (
    <section className="panel sms-panel">
      <h2>手机号与账号安全</h2>
      {notice ? <p role="status">{notice}</p> : null}
      {readError ? (
        <div className="error" role="alert">
          手机号状态读取未完成：{readError}
        </div>
      ) : null}
      {loading ? <p role="status">正在读取手机号状态…</p> : null}
      {!open ? (
        <>
          <p>
            {status === null
              ? "请先读取当前账号的手机号状态。"
              : status.bound
                ? "已绑定：" + status.maskedPhone
                : "尚未绑定手机号，请先完成验证。"}
          </p>
          {status !== null ? (
            <>
              <p>
                {status.bound
                  ? "日常使用手机号和密码登录；忘记密码可用原手机号验证重置。"
                  : "绑定后可使用手机号和原密码登录。"}
              </p>
              {missing ? <p>当前手机号验证服务暂不可用，请稍后重试。</p> : null}
              <button
                type="button"
                className="button secondary"
                disabled={busy || readError !== "" || missing}
                onClick={() => {
                  resetFlow();
                  setNotice("");
                  setOpen(true);
                }}
              >
                {status.bound ? "更换绑定手机号" : "验证身份并绑定手机号"}
              </button>
            </>
          ) : null}
          <button type="button" className="text-button" disabled={busy} onClick={() => void readStatus()}>
            重新读取手机号状态
          </button>
        </>
      ) : (
        <>
          <p>{PURPOSE_GUIDANCE[purpose]}</p>
          <form onSubmit={submitCode}>
            <fieldset disabled={busy}>
              {challenge ? (
                <>
                  <p role="status">{"验证码已提交发送至 " + challenge.maskedPhone + "，请查收。"}</p>
                  <SmsCodeField name="绑定短信验证码" value={code} onChange={setCode} pattern="[0-9]{6}" required />
                  {expired ? <p>验证码已过期，请重新开始验证。</p> : null}
                  <button type="submit" className="button" disabled={!is_sms_code(code) || expired}>
                    {CODE_SUBMIT_LABELS[challenge.purpose as keyof typeof CODE_SUBMIT_LABELS] ??
                      CODE_SUBMIT_LABELS[purpose]}
                  </button>
                </>
              ) : (
                <>
                  {needsPhone ? (
                    <label className="field">
                      <span>{purpose === "bind" ? "绑定手机号" : "新手机号"}</span>
                      <input
                        name="phone"
                        aria-label="绑定手机号"
                        type="tel"
                        inputMode="tel"
                        autoComplete="tel"
                        value={phone}
                        onChange={(event) => setPhone(event.currentTarget.value)}
                      />
                    </label>
                  ) : (
                    <p>{"原绑定号码：" + (status?.maskedPhone ?? "")}</p>
                  )}
                  {purpose !== "change_new" ? (
                    <label className="field">
                      <span>当前登录密码</span>
                      <input
                        name="currentPassword"
                        aria-label="绑定当前密码"
                        type="password"
                        autoComplete="current-password"
                        value={password}
                        onChange={(event) => setPassword(event.currentTarget.value)}
                      />
                    </label>
                  ) : null}
                  <button
                    type="button"
                    className="button secondary"
                    disabled={!available || wait > 0 || !phoneValid || !passwordGiven || proofExpired}
                    onClick={requestChallenge}
                  >
                    {wait > 0 ? wait + "秒后可重新申请" : "验证身份并发送验证码"}
                  </button>
                </>
              )}
              <button
                type="button"
                className="text-button"
                onClick={() => {
                  resetFlow();
                  setOpen(false);
                }}
              >
                取消本次验证
              </button>
            </fieldset>
          </form>
          {proofExpired ? <p>旧手机号验证已过期，请取消后重新验证。</p> : null}
        </>
      )}
      <ActionRunnerStatus runner={runner} unknownText={TEXT_UNKNOWN} />
      <SmsPrivacyNotice />
    </section>
  );
}
