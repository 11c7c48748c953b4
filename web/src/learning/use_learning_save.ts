// The learning page's changes: sent through the shell's operation runner (busy flag, error strip,
// account re-read, notice), with the snapshot read again before the notice shows.
import { useCallback, useState } from "react";
import { useRunOperation, useShellOperations } from "../shell";
import { single_flight } from "../ui/single_flight";

export type LearningSave = <T>(operation: () => Promise<T>, notice: string) => Promise<T | undefined>;

export function useLearningSave(): LearningSave {
  const runOperation = useRunOperation();
  const { load_view_data } = useShellOperations();
  // A second click before the busy flag has rendered starts nothing.
  const [guard] = useState(single_flight);
  return useCallback(
    async <T>(operation: () => Promise<T>, notice: string) => {
      let result: T | undefined;
      await guard.run(async () => {
        result = await runOperation(async () => {
          const reply = await operation();
          await load_view_data("learn");
          return reply;
        }, notice);
      });
      return result;
    },
    [guard, runOperation, load_view_data],
  );
}
