import type { RequestFunction } from "../native/request_client";
import { is_outcome_unknown, path_before_query, RequestError } from "../native/request_error";
import type { AiConsentRecord } from "./request_guards";

type PauseMark = "pending" | "unknown" | null;

const TEXT_CHANGE_UNCONFIRMED = "原 AI 同意变更尚未确认，请先重新读取状态，不要重复提交。";

export type ConsentStore = {
  read: () => AiConsentRecord | undefined;
  clear: () => void;
  invalidate: () => void;
  wrap: <F extends RequestFunction>(request: F) => F;
  isPaused: () => boolean;
};

// Keeps the signed-in account's AI-consent record and pauses AI work while a withdrawal is not
// confirmed. The generation makes a reply that arrives after a newer change leave the cache alone.
export function ConsentStore(
  current_account: () => string,
  on_change: (record: AiConsentRecord | undefined) => void,
): ConsentStore {
  let account: string | undefined;
  let record: AiConsentRecord | undefined;
  let generation = 0;
  let pause: PauseMark = null;

  const follow_account = () => {
    const current = current_account();
    if (current === account) return;
    account = current;
    record = undefined;
    pause = null;
    generation += 1;
  };
  const readable = () => (pause === null ? record : undefined);

  const read = () => {
    follow_account();
    return readable();
  };
  const clear = () => {
    follow_account();
    generation += 1;
    record = undefined;
    pause = null;
  };
  const invalidate = () => {
    follow_account();
    record = undefined;
    if (pause === null) generation += 1;
    on_change(undefined);
  };
  const isPaused = () => {
    follow_account();
    return pause !== null;
  };

  const wrap = <F extends RequestFunction>(request: F): F => {
    const wrapped = (async (path: string, body?: unknown) => {
      if (path_before_query(path) !== "/ai-consent") return request(path, body);
      follow_account();
      const noted_account = account;
      const writes = body !== undefined;
      const withdrawal = writes && (body as { action?: unknown } | null)?.action === "withdraw";
      if (writes && pause !== null) {
        throw new RequestError(TEXT_CHANGE_UNCONFIRMED, { retryable: false, outcomeUnknown: true });
      }
      const record_before = record;
      if (withdrawal) {
        generation += 1;
        pause = "pending";
        on_change(undefined);
      }
      const noted_generation = generation;
      const unchanged = () => {
        follow_account();
        return account === noted_account && generation === noted_generation;
      };

      let reply: AiConsentRecord;
      try {
        reply = (await request(path, body)) as AiConsentRecord;
      } catch (failure) {
        if (withdrawal && unchanged()) {
          generation += 1;
          if (is_outcome_unknown(failure)) {
            pause = "unknown";
            record = undefined;
          } else {
            pause = null;
            record = record_before;
          }
          on_change(readable());
        }
        throw failure;
      }
      if (unchanged() && account !== "" && (writes || pause !== "pending")) {
        if (writes) generation += 1;
        pause = null;
        record = reply;
        on_change(reply);
      }
      return reply;
    }) as F;
    return Object.assign(wrapped, request);
  };

  return { read, clear, invalidate, wrap, isPaused };
}
