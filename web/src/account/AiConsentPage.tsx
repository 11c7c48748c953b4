import { useCallback, useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message, is_outcome_unknown } from "../native/request_error";
import { is_ai_consent_current } from "../privacy/request_guards";
import type { AiNotice } from "../shell";
import { ai_consent_state_label } from "./ai_consent_status";
import { next_consent_change, type ConsentAction, type ConsentChange } from "./ai_consent_change";
import { AiConsentPanel } from "./AiConsentPanel";
import { AiDataDisclosure } from "./AiDataDisclosure";
import { is_record } from "../native/reply_guards";

/** GET and POST /ai-consent as this page reads them: the notice only when it can be shown in full. */
export interface ConsentRecord {
  state: string;
  acceptedVersion?: string;
  notice: AiNotice | null;
}

const TEXT_PAUSED = "AI 同意变更尚未确认，已暂停新 AI 请求";
const TEXT_MALFORMED = "AI 同意状态格式无效，请重新读取。";

const texts = (value: unknown) => Array.isArray(value) && value.every((item) => typeof item === "string");

function readable_notice(value: unknown): AiNotice | null {
  if (!is_record(value)) return null;
  const retention = value.providerRetention;
  if (
    typeof value.version !== "string" ||
    value.version === "" ||
    typeof value.providerName !== "string" ||
    !texts(value.purposes) ||
    !texts(value.dataCategories) ||
    !is_record(retention) ||
    typeof retention.description !== "string"
  ) {
    return null;
  }
  return value as unknown as AiNotice;
}

export function read_consent_record(reply: unknown): ConsentRecord {
  if (!is_record(reply) || typeof reply.state !== "string") throw new Error(TEXT_MALFORMED);
  return {
    state: reply.state,
    acceptedVersion: typeof reply.acceptedVersion === "string" ? reply.acceptedVersion : undefined,
    notice: readable_notice(reply.notice),
  };
}

interface Props {
  request: RequestFunction;
  onBack: () => void;
  /** Tells the shell to take the consent store's record. */
  onChanged: () => void;
  paused: boolean;
}

/** Reads the account's AI consent and accepts or withdraws it. */
export function AiConsentPage({ request, onBack, onChanged, paused }: Props) {
  const [record, setRecord] = useState<ConsentRecord | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [unknown, setUnknown] = useState(false);
  const inFlight = useRef(false);
  const pending = useRef<ConsentChange | null>(null);
  const live = useRef(true);
  const onChangedRef = useRef(onChanged);
  onChangedRef.current = onChanged;

  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const read = useCallback(async () => {
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    setError("");
    try {
      const reply = read_consent_record(await request("/ai-consent"));
      if (!live.current) return;
      setRecord(reply);
      setUnknown(false);
      pending.current = null;
      onChangedRef.current();
    } catch (failure) {
      if (live.current) setError(error_message(failure));
    } finally {
      inFlight.current = false;
      if (live.current) setBusy(false);
    }
  }, [request]);

  useEffect(() => {
    void read();
  }, [read]);

  const change = async (action: ConsentAction) => {
    const version = record?.notice?.version;
    if (inFlight.current || !record || unknown || version === undefined) return;
    inFlight.current = true;
    setBusy(true);
    setError("");
    const body = next_consent_change(pending.current, action, version);
    pending.current = body;
    try {
      const reply = read_consent_record(await request("/ai-consent", body));
      if (!live.current) return;
      setRecord(reply);
      pending.current = null;
      onChangedRef.current();
    } catch (failure) {
      if (!live.current) return;
      setError(error_message(failure));
      if (is_outcome_unknown(failure)) setUnknown(true);
    } finally {
      inFlight.current = false;
      if (live.current) setBusy(false);
    }
  };

  const notice = record?.notice ?? null;
  const accepted = record !== null && is_ai_consent_current({ ...record, notice });
  const statusMessage = paused
    ? TEXT_PAUSED
    : record === null
      ? "正在核对共同账号的同意状态"
      : ai_consent_state_label(record.state === "accepted" && !accepted ? "outdated" : record.state);

  return (
    <>
      <AiConsentPanel
        key={(notice?.version ?? "") + "|" + (record?.state ?? "")}
        version={notice && !unknown ? notice.version : undefined}
        accepted={accepted}
        statusMessage={statusMessage}
        disclosure={
          notice ? (
            <AiDataDisclosure notice={notice} />
          ) : (
            <p role="status">{error ? "暂未读取到说明，请重新读取后再决定。" : "正在读取本次说明…"}</p>
          )
        }
        pending={busy}
        blocked={unknown || paused}
        error={error}
        onAccept={() => void change("accept")}
        onWithdraw={() => void change("withdraw")}
        onBack={onBack}
      />
      {unknown ? <p role="status">没有收到明确回执，请先读取共同账号的最新状态，不要重复确认。</p> : null}
      <button type="button" className="button secondary" disabled={busy} onClick={() => void read()}>
        重新读取 AI 同意状态
      </button>
    </>
  );
}
