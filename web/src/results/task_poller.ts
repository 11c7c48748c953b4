// A poller of one task with at most one read in flight: a tick that falls while a read runs is
// skipped, and an outcome that arrives after `stop` is dropped.
export interface TaskPoller {
  run(): void;
  stop(): void;
}

export function task_poller<T>(
  taskId: string,
  fetch: (taskId: string) => Promise<T>,
  onResult: (record: T) => void,
  onError: (failure: unknown) => void,
): TaskPoller {
  let in_flight = false;
  let stopped = false;
  return {
    run() {
      if (in_flight || stopped) return;
      in_flight = true;
      fetch(taskId).then(
        (record) => {
          in_flight = false;
          if (!stopped) onResult(record);
        },
        (failure: unknown) => {
          in_flight = false;
          if (!stopped) onError(failure);
        },
      );
    },
    stop() {
      stopped = true;
    },
  };
}

/** Which account's read of which task failed last. */
export type PollFailure = { accountId: string; taskId: string };

/** A good read of the same task by the same account clears the mark; any other leaves it. */
export function clear_poll_failure(mark: PollFailure | null, accountId: string, taskId: string): PollFailure | null {
  return mark !== null && mark.accountId === accountId && mark.taskId === taskId ? null : mark;
}
