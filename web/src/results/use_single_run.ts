import { useRef, useState } from "react";

export interface SingleRun<Key> {
  /** What the run going on was started for; null while none is. */
  busy: Key | null;
  /** How the last run ended, for a status line; cleared when a run starts. */
  status: string;
  setStatus: (text: string) => void;
  /** Runs `work(key)`, unless a run is already going on: a second click is dropped, not queued. */
  start: (key: Key, work: (key: Key) => Promise<void>) => Promise<void>;
}

/** One run at a time for a group of result buttons, with what it runs for and a status text. The
 *  guard is a ref so that two clicks before the next render still start only one run. */
export function use_single_run<Key = true>(): SingleRun<Key> {
  const running = useRef(false);
  const [busy, setBusy] = useState<Key | null>(null);
  const [status, setStatus] = useState("");

  async function start(key: Key, work: (key: Key) => Promise<void>) {
    if (running.current) return;
    running.current = true;
    setBusy(key);
    setStatus("");
    try {
      await work(key);
    } finally {
      running.current = false;
      setBusy(null);
    }
  }

  return { busy, status, setStatus, start };
}
