// A save of the teaching page: sent through the shell's operation runner (busy flag, error strip,
// account re-read, success notice) with both snapshots read again before the notice shows.
import { useCallback } from "react";
import { useRequests, useRunOperation, useShellOperations } from "../shell";
import { useSingleFlight } from "../ui/useSingleFlight";

/** Resolves true when the save succeeded; a failure is on the error strip already. */
export type TeachingSave = (path: string, body: Record<string, unknown>, success: string) => Promise<boolean>;

export function useTeachingSave(): TeachingSave {
  const { shell_request } = useRequests();
  const runOperation = useRunOperation();
  const { load_view_data } = useShellOperations();
  const { run } = useSingleFlight<string>();
  return useCallback(
    async (path, body, success) => {
      let saved = false;
      await run(path, async () => {
        const outcome = await runOperation(async () => {
          await shell_request(path, body);
          // A failed re-read shows on the error strip but does not undo the save.
          await load_view_data("teaching");
          return true;
        }, success);
        saved = outcome === true;
      });
      return saved;
    },
    [run, runOperation, shell_request, load_view_data],
  );
}
