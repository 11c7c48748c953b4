// One reader of a record that is polled: one fetch at a time, and outcomes of a run that was
// overtaken (an action answered meanwhile) or stopped are dropped.
export interface TaskPoller {
  run(): Promise<void>;
  invalidate(): void;
  stop(): void;
}

export function TaskPoller<Reply>(
  fetch: () => Promise<Reply>,
  on_data: (reply: Reply) => void,
  on_error: (error: unknown) => void,
): TaskPoller {
  let running = false;
  let generation = 0;
  let stopped = false;
  return {
    async run() {
      if (running || stopped) return;
      running = true;
      const noted = generation;
      const current = () => !stopped && generation === noted;
      try {
        const reply = await fetch();
        if (current()) on_data(reply);
      } catch (error) {
        if (current()) on_error(error);
      } finally {
        running = false;
      }
    },
    invalidate() {
      generation += 1;
    },
    stop() {
      stopped = true;
      generation += 1;
    },
  };
}
