import { useCallback, useState } from "react";
import { error_message } from "../native/request_error";
import { useSingleFlight } from "../ui/useSingleFlight";

export interface StockAction {
  busy: boolean;
  error: string;
  status: string;
  setError: (text: string) => void;
  setStatus: (text: string) => void;
  /** Runs one action unless another runs: clears the messages first, shows the failure after. */
  run: (work: () => Promise<void>) => Promise<void>;
}

/** The stock panel's one-action-at-a-time guard with its error and status lines. */
export function useStockAction(): StockAction {
  const flight = useSingleFlight();
  const [error, setError] = useState("");
  const [status, setStatus] = useState("");
  const { run: runOnce } = flight;
  const run = useCallback(
    (work: () => Promise<void>) =>
      runOnce(true, async () => {
        setError("");
        setStatus("");
        try {
          await work();
        } catch (failure) {
          setError(error_message(failure, "操作未完成，请重试。"));
        }
      }),
    [runOnce],
  );
  return { busy: flight.busy !== null, error, status, setError, setStatus, run };
}
