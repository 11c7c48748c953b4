import { useCallback, useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { read_upgrade_history, upgrades_path, type UpgradeRecord } from "./membership_upgrade";

export interface UpgradeHistoryRead {
  history: { items: UpgradeRecord[]; hasMore: boolean } | null;
  error: string;
  reread: () => void;
}

const TEXT_UNREADABLE = "升级记录暂时无法读取，请重试。";

/** The chosen member's upgrade records, read again whenever the member changes or `reread` is
 *  called; nothing is read while no member is chosen. */
export function useUpgradeHistory(request: RequestFunction, memberId: string): UpgradeHistoryRead {
  const [history, setHistory] = useState<UpgradeHistoryRead["history"]>(null);
  const [error, setError] = useState("");
  const [counter, setCounter] = useState(0);

  // The latest request function is used, but a new one alone starts no read.
  const requestRef = useRef(request);
  useEffect(() => {
    requestRef.current = request;
  });

  useEffect(() => {
    setHistory(null);
    setError("");
    if (memberId === "") return;
    let live = true;
    requestRef.current(upgrades_path(memberId)).then(
      (reply: unknown) => {
        if (!live) return;
        try {
          setHistory(read_upgrade_history(reply));
        } catch {
          setError(TEXT_UNREADABLE);
        }
      },
      () => live && setError(TEXT_UNREADABLE),
    );
    return () => {
      live = false;
    };
  }, [memberId, counter]);

  const reread = useCallback(() => setCounter((count) => count + 1), []);
  return { history, error, reread };
}
