import { useCallback, useState } from "react";
import { single_flight } from "./single_flight";

export interface SingleFlight<Key> {
  /** What the run going on was started for; null while none is. */
  busy: Key | null;
  /** Runs `work(key)` unless a run is already going on: a second click is dropped, not queued. */
  run: (key: Key, work: (key: Key) => Promise<void>) => Promise<void>;
}

/** The one guard for busy buttons. The guard is kept outside the render, so two clicks before
 *  the next render still start only one run. */
export function useSingleFlight<Key = true>(): SingleFlight<Key> {
  const [guard] = useState(single_flight);
  const [busy, setBusy] = useState<Key | null>(null);
  const run = useCallback(
    async (key: Key, work: (key: Key) => Promise<void>) => {
      await guard.run(async () => {
        setBusy(() => key);
        try {
          await work(key);
        } finally {
          setBusy(null);
        }
      });
    },
    [guard],
  );
  return { busy, run };
}
