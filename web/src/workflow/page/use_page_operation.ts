import { useCallback, useEffect, useRef, useState } from "react";
import { error_message, is_outcome_unknown } from "../../native/request_error";
import type { PageOperation } from "./page_context";

const TEXT_NOT_DONE = "操作未完成，请重新核对。";

/** The page's one runner of service writes. A write whose reply never came is kept, every new
 *  write is refused without a request, and only a re-check runs the same operation again. */
export function usePageOperation(is_open: () => boolean, after_success: () => void) {
  const [pending, setPending] = useState(false);
  const [unknown, setUnknown] = useState(false);
  const [pageError, setPageError] = useState("");
  const guard = useRef(false);
  const unknown_now = useRef(false);
  const last = useRef<PageOperation | null>(null);
  const after = useRef(after_success);
  useEffect(() => {
    after.current = after_success;
  });

  const mark_unknown = (value: boolean) => {
    unknown_now.current = value;
    setUnknown(value);
  };

  const run = useCallback(
    async (operation: PageOperation, recheck = false) => {
      if (guard.current || (unknown_now.current && !recheck)) return;
      guard.current = true;
      setPending(true);
      setPageError("");
      last.current = operation;
      try {
        await operation();
        if (is_open()) {
          last.current = null;
          mark_unknown(false);
          after.current();
        }
      } catch (failure) {
        if (is_open()) {
          const unanswered = is_outcome_unknown(failure);
          mark_unknown(unanswered);
          setPageError(error_message(failure, TEXT_NOT_DONE));
          if (!unanswered) last.current = null;
        }
        throw failure;
      } finally {
        guard.current = false;
        if (is_open()) setPending(false);
      }
    },
    [is_open],
  );

  /** Sends the kept write again, the same request with the same body. */
  const recheck = useCallback(async () => {
    const operation = last.current;
    if (operation) await run(operation, true).catch(() => undefined);
  }, [run]);

  return { pending, unknown, pageError, setPageError, run, recheck };
}
