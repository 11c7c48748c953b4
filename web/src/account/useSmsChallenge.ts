import { useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { SMS_FALLBACK, type ActionRunner } from "./action_runner";
import { is_challenge_expired, resend_wait, type DeviceFields, type SmsChallenge } from "./sms_challenge";
import { is_valid_phone, sms_retry_at } from "./sms_rules";
import { useClock } from "./useClock";

export type SmsPurpose = "register" | "recover";

export interface SentHooks {
  /** Runs once the device fields are read, before the request goes out. */
  starting?: () => void;
  /** Runs once the new challenge is held. */
  sent: () => void;
}

/** What an SMS panel keeps around one code: the phone number typed, the challenge held with the
 *  device fields it was asked with, the code typed and the wait before a new code. */
export function useSmsChallenge(
  purpose: SmsPurpose,
  request: RequestFunction,
  device: () => DeviceFields,
  runner: ActionRunner,
) {
  const [phone, setPhone] = useState("");
  const [challenge, setChallenge] = useState<SmsChallenge | null>(null);
  const [fields, setFields] = useState<DeviceFields | null>(null);
  const [retryAt, setRetryAt] = useState(0);
  const [code, setCode] = useState("");
  const now = useClock(Math.max(retryAt, challenge?.resendAt ?? 0, challenge?.expiresAt ?? 0));

  const wait = resend_wait(retryAt, challenge, now);
  const expired = challenge !== null && is_challenge_expired(challenge, now);
  const canSend = (locked: boolean) => is_valid_phone(phone) && wait === 0 && !locked;

  const sendCode = (locked: boolean, { starting, sent }: SentHooks) => {
    if (!canSend(locked)) return;
    let deviceFields: DeviceFields;
    try {
      deviceFields = device();
    } catch (failure) {
      runner.setError(error_message(failure, SMS_FALLBACK));
      return;
    }
    starting?.();
    const body = { ...deviceFields, purpose, phone: phone.trim(), requestId: crypto.randomUUID() };
    void runner.run(async () => {
      let reply: SmsChallenge;
      try {
        reply = (await request("/sms/challenges", body)) as SmsChallenge;
      } catch (failure) {
        if (runner.active()) setRetryAt(sms_retry_at(failure));
        throw failure;
      }
      if (!runner.active()) return;
      setFields(deviceFields);
      setChallenge(reply);
      sent();
      setRetryAt(reply.resendAt);
    });
  };

  return { phone, setPhone, challenge, setChallenge, fields, code, setCode, wait, expired, canSend, sendCode };
}
