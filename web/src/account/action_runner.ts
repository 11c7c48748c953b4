import { useCallback, useEffect, useRef, useState } from "react";
import { error_message, is_outcome_unknown } from "../native/request_error";
import { useSingleFlight } from "../ui/useSingleFlight";

export type Action = () => Promise<unknown>;

export interface ActionRunner {
  busy: boolean;
  error: string;
  unknown: boolean;
  setError: (text: string) => void;
  /** Whether the panel is still shown. */
  active: () => boolean;
  /** Runs an action; resolves true when it succeeded. */
  run: (action: Action, keep?: boolean, replay?: boolean) => Promise<boolean>;
  /** Sends the stored action again, unchanged (same body, same request id). */
  retry: () => Promise<boolean>;
  resolve: () => void;
  canReplay: boolean;
}

export const SMS_FALLBACK = "操作未完成，请稍后重试。";

/** Runs one service action at a time for a panel. An action whose outcome is
 *  unknown blocks the panel until it is replayed as it was or resolved, so
 *  nothing is sent twice under a new identifier. */
export function useActionRunner(onBusy?: (busy: boolean) => void): ActionRunner {
  const flight = useSingleFlight();
  const busy = flight.busy !== null;
  const [error, setError] = useState("");
  const [unknown, setUnknown] = useState(false);
  const [canReplay, setCanReplay] = useState(false);
  const unknownRef = useRef(false);
  const stored = useRef<Action | null>(null);
  const mounted = useRef(true);
  const onBusyRef = useRef(onBusy);
  onBusyRef.current = onBusy;

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      onBusyRef.current?.(false);
    };
  }, []);

  useEffect(() => {
    onBusyRef.current?.(busy || unknown);
  }, [busy, unknown]);

  useEffect(() => {
    if (!unknown) return;
    const warn = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [unknown]);

  const setUnknownState = useCallback((value: boolean, action: Action | null) => {
    unknownRef.current = value;
    stored.current = action;
    setUnknown(value);
    setCanReplay(action !== null);
  }, []);

  const { run: runOnce } = flight;
  const run = useCallback(
    async (action: Action, keep = true, replay = false) => {
      if (unknownRef.current && !replay) return false;
      let succeeded = false;
      await runOnce(true, async () => {
        setError("");
        try {
          await action();
          if (!mounted.current) return;
          setUnknownState(false, null);
          succeeded = true;
        } catch (failure) {
          if (!mounted.current) return;
          setError(error_message(failure, SMS_FALLBACK));
          if (is_outcome_unknown(failure)) setUnknownState(true, keep ? action : null);
          else setUnknownState(false, null);
        }
      });
      return succeeded;
    },
    [runOnce, setUnknownState],
  );

  const retry = useCallback(async () => {
    const action = stored.current;
    if (!action) return false;
    return run(action, true, true);
  }, [run]);

  const resolve = useCallback(() => {
    setUnknownState(false, null);
    setError("");
  }, [setUnknownState]);

  const active = useCallback(() => mounted.current, []);

  return { busy, error, unknown, setError, active, run, retry, resolve, canReplay };
}
