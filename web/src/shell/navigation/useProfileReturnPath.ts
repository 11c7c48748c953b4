import { useEffect } from "react";
import type { ShellCore } from "../store/shell_core";

/** Back at home, the profile view's way back leads home again. */
export function useProfileReturnPath({ state }: ShellCore, path: string): void {
  useEffect(() => {
    if (path === "/home") state.set({ profileReturnPath: "/home" });
  }, [state, path]);
}
