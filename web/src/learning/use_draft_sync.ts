import { useEffect, useState, useSyncExternalStore } from "react";
import type { DraftSync, DraftSyncView } from "./draft_sync";

const NOT_STARTED: DraftSyncView = { ready: false, error: "", conflict: null, status: "", pendingChanges: false };
const no_subscription = () => () => undefined;
const not_started = () => NOT_STARTED;

/** One draft sync for the editor's lifetime: started when it opens, closed when it goes. */
export function useDraftSync<State, Data>(
  make: () => DraftSync<State, Data>,
): { sync: DraftSync<State, Data> | null; view: DraftSyncView } {
  const [sync, setSync] = useState<DraftSync<State, Data> | null>(null);
  useEffect(() => {
    const made = make();
    setSync(made);
    void made.start();
    return () => made.close();
    // One instance per editor: the editor is made anew when what it edits changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const view = useSyncExternalStore(sync?.subscribe ?? no_subscription, sync?.view ?? not_started);
  return { sync, view };
}
