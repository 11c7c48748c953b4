/** One run at a time, outside React: a second start while a run goes on is dropped, not queued.
 *  `useSingleFlight` is the same guard for components. */
export interface SingleFlightGuard {
  running: () => boolean;
  /** Runs `work` unless a run goes on; `false` when it was dropped. */
  run: (work: () => Promise<void>) => Promise<boolean>;
}

export function single_flight(): SingleFlightGuard {
  let running = false;
  return {
    running: () => running,
    async run(work) {
      if (running) return false;
      running = true;
      try {
        await work();
        return true;
      } finally {
        running = false;
      }
    },
  };
}
