import { useCallback, useRef, useState } from "react";

export interface SingleFlight<Key> {
  /** What the run going on was started for; null while none is. */
  busy: Key | null;
  /** Runs `work(key)` unless a run is already going on: a second click is dropped, not queued. */
  run: (key: Key, work: (key: Key) => Promise<void>) => Promise<void>;
}

/** The one guard for busy buttons. The guard is a ref, so two clicks before the next render
 *  still start only one run. */
export function useSingleFlight<Key = true>(): SingleFlight<Key> {
  const running = useRef(false);
  const [busy, setBusy] = useState<Key | null>(null);
  const run = useCallback(async (key: Key, work: (key: Key) => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(key);
    try {
      await work(key);
    } finally {
      running.current = false;
      setBusy(null);
    }
  }, []);
  return { busy, run };
}
