// The direct-tool state the shell keeps per account (records.scoped), named once.
import { TASK_PENDING_KEY } from "../results/task_pending";
import type { TaskRecord, ToolRecord } from "../results/task_record";
import type { ToolDraft } from "./tools_api";
import type { HandoffSeed } from "./tool_drafts";
import type { ToolValues } from "./tool_fields";

export const TOOL_STATE = {
  /** The directory query, shared by the home page and the tools view. */
  query: "tools.query",
  /** The pending hand-over from a result, until the next tool opens. */
  seed: "tools.seed",
  /** The member's course choice for tool tasks; undefined before any choice. */
  course: "tools.course",
  /** The form shown beside a completed result. */
  showForm: "tools.showForm",
  /** A submission, revision or retry runs; shared with the result pieces. */
  pending: TASK_PENDING_KEY,
  /** The path of a learning action whose context has loaded. */
  actionLoaded: "tools.actionLoaded",
  /** The question whether a hand-over may replace a tool's own draft. */
  replaceQuestion: "tools.replaceQuestion",
  /** A task was created but what the page shows of it could not be read again. */
  refreshHint: "tools.refreshHint",
} as const;

export interface ReplaceQuestion {
  accountId: string;
  target: ToolRecord;
  prefill: ToolValues;
  source: TaskRecord;
  existing: ToolDraft;
}

export type ToolStateValues = {
  [TOOL_STATE.query]: string;
  [TOOL_STATE.seed]: HandoffSeed | null;
  [TOOL_STATE.course]: string | undefined;
  [TOOL_STATE.showForm]: boolean;
  [TOOL_STATE.pending]: boolean;
  [TOOL_STATE.actionLoaded]: string;
  [TOOL_STATE.replaceQuestion]: ReplaceQuestion | null;
  [TOOL_STATE.refreshHint]: string;
};

export const TOOL_STATE_INITIAL: ToolStateValues = {
  [TOOL_STATE.query]: "",
  [TOOL_STATE.seed]: null,
  [TOOL_STATE.course]: undefined,
  [TOOL_STATE.showForm]: false,
  [TOOL_STATE.pending]: false,
  [TOOL_STATE.actionLoaded]: "",
  [TOOL_STATE.replaceQuestion]: null,
  [TOOL_STATE.refreshHint]: "",
};
