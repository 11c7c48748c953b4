import { useCallback, useEffect, useState } from "react";
import type { DeletionReceipt } from "./deletion_receipt";
import { is_native_host } from "../../native/bridge";
import {
  deletion_status,
  lifecycle_state,
  request_deletion,
  resolve_unknown_outcome,
  type LifecycleState,
} from "../../native/lifecycle";
import { error_message, is_outcome_unknown } from "../../native/request_error";
import { useSingleFlight } from "../../ui/useSingleFlight";

const TEXT_NO_QUERY_CREDENTIAL = "当前设备没有安全保存的注销查询凭据，请在提交申请的Selvane客户端查看。";
const TEXT_NO_RECEIPT = "当前设备尚未查到注销回执。若申请结果未知，请稍后再查询，不要重复提交。";
const TEXT_KIND_MISMATCH = "收到的申请类型不匹配，请重新核对。";

/** The whole-account deletion as the root follows it: the receipt screen's mode, the receipt and
 *  its reads (one at a time), the request itself, and a deletion closed without being applied. */
export function useDeletionReceipt(lifecycle: LifecycleState | null, setLifecycle: (state: LifecycleState) => void) {
  const [receiptMode, setReceiptMode] = useState(false);
  const [receipt, setReceipt] = useState<DeletionReceipt | null>(null);
  const receiptFlight = useSingleFlight();
  const [receiptError, setReceiptError] = useState("");
  const [closedWithoutApplying, setClosedWithoutApplying] = useState(false);

  const { run: runReceipt } = receiptFlight;
  const receiptOperation = useCallback(
    (operation: () => Promise<void>) =>
      runReceipt(true, async () => {
        setReceiptError("");
        try {
          await operation();
        } catch (failure) {
          setReceiptError(error_message(failure));
        }
      }),
    [runReceipt],
  );

  const refreshReceipt = useCallback(
    () =>
      receiptOperation(async () => {
        if (!is_native_host()) throw new Error(TEXT_NO_QUERY_CREDENTIAL);
        const answer = (await deletion_status()) as DeletionReceipt | null;
        setReceipt(answer ?? null);
        if (!answer) setReceiptError(TEXT_NO_RECEIPT);
      }),
    [receiptOperation],
  );

  const resolveReceipt = () =>
    receiptOperation(async () => {
      const answer = (await resolve_unknown_outcome("account-deletion")) as {
        state?: unknown;
        kind?: unknown;
        deletion?: DeletionReceipt;
      } | null;
      if (answer?.state === "closed-without-applying") {
        setClosedWithoutApplying(true);
        setReceipt(null);
      } else if (answer?.kind === "account-deletion") {
        setReceipt(answer.deletion ?? null);
      } else {
        throw new Error(TEXT_KIND_MISMATCH);
      }
    });

  // The receipt is read by itself on entering receipt mode and again when a
  // pending local clean-up has ended.
  const cleanupPending = lifecycle?.cleanupPending === true;
  useEffect(() => {
    if (receiptMode && !cleanupPending) void refreshReceipt();
  }, [receiptMode, cleanupPending, refreshReceipt]);

  const onDeletion = async (currentPassword: string) => {
    try {
      const answer = (await request_deletion({ currentPassword, confirmed: true })) as DeletionReceipt;
      setReceipt(answer);
      setReceiptMode(true);
      return answer;
    } catch (failure) {
      const text = error_message(failure);
      if (is_outcome_unknown(failure) || (failure as { deletionConfirmed?: unknown }).deletionConfirmed === true) {
        setReceiptError(text);
        setReceiptMode(true);
      } else {
        try {
          const state = await lifecycle_state();
          setLifecycle(state);
          if (state.deletionPending) {
            setReceiptError(text);
            setReceiptMode(true);
          }
        } catch {
          // The first error is what the user needs to see.
        }
      }
      throw failure;
    }
  };

  return {
    receiptMode,
    setReceiptMode,
    receipt,
    receiptError,
    busy: receiptFlight.busy !== null,
    closedWithoutApplying,
    setClosedWithoutApplying,
    refreshReceipt,
    resolveReceipt,
    onDeletion,
  };
}
