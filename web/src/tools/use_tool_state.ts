import { useAccountScopedState } from "../shell";
import { TOOL_STATE_INITIAL, type ToolStateValues } from "./tool_session";

/** One piece of the direct-tool state the shell keeps for the account. */
export function useToolState<K extends keyof ToolStateValues>(key: K) {
  return useAccountScopedState<ToolStateValues[K]>(key, TOOL_STATE_INITIAL[key]);
}
