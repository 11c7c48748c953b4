import { runtime_status_labels, useAccount, useRuntimeStatus } from "../shell";
import type { ToolRecord } from "../results/task_record";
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
