// The prompt panel's way of running a maintenance request: one at a time, busy while it runs, and
// a reply or failure that arrives after a reset dropped without a trace.
import { useCallback, useRef, useState } from "react";
import { error_message } from "../native/request_error";
import type { RequestFunction } from "../native/request_client";

export type RunOutcome = "done" | "failed" | "dropped";

export type PromptRun = <T>(
  action: string,
  body: Record<string, unknown>,
  read: (reply: unknown) => T,
  apply: (value: T) => void,
) => Promise<RunOutcome>;

export interface PromptRunner {
  busy: boolean;
  error: string;
  status: string;
  setError: (text: string) => void;
  setStatus: (text: string) => void;
  run: PromptRun;
  /** Makes every outstanding reply stale and clears busy, error and status. */
  reset: () => void;
}

/** `credentials` gives the keys every request ends with (tool id and password) at sending time. */
export function usePromptRunner(request: RequestFunction, credentials: () => Record<string, unknown>): PromptRunner {
  const counter = useRef(0);
  const running = useRef<number | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [status, setStatus] = useState("");

  const run: PromptRun = useCallback(
    async (action, body, read, apply) => {
      const noted = counter.current;
      if (running.current === noted) return "dropped";
      running.current = noted;
      setBusy(true);
      setError("");
      setStatus("");
      try {
        const value = read(await request("/prompt-maintenance/" + action, { ...body, ...credentials() }));
        if (counter.current !== noted) return "dropped";
        apply(value);
        return "done";
      } catch (failure) {
        if (counter.current !== noted) return "dropped";
        setError(error_message(failure));
        return "failed";
      } finally {
        if (counter.current === noted) {
          running.current = null;
          setBusy(false);
        }
      }
    },
    [request, credentials],
  );

  const reset = useCallback(() => {
    counter.current += 1;
    running.current = null;
    setBusy(false);
    setError("");
    setStatus("");
  }, []);

  return { busy, error, status, setError, setStatus, run, reset };
}
