import { runtime_status_labels } from "../account/runtime_status_labels";
import type { ToolRecord } from "../results/task_record";
import { useAccount, useRuntimeStatus } from "../shell/store";
import { shown_tools } from "./tool_availability";

/** The tools the directory shows and the word for their price. */
export function useMemberTools(): { tools: ToolRecord[]; pointsWord: string } {
  const account = useAccount();
  const status = useRuntimeStatus();
  return {
    tools: shown_tools(account.modules as ToolRecord[] | undefined, account.account.tier),
    pointsWord: runtime_status_labels(status).points,
  };
}
