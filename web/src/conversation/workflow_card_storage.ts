// The workflow card's own pending writes, kept per account and workflow in sessionStorage until
// their outcome is known: a workflow action and a positioning activation.
import type { PositioningBody, WorkflowActionBody } from "../workflow/api/workflow_api";

const ACTION_PREFIX = "selvane-conversation-workflow-action:";
const POSITIONING_PREFIX = "selvane-conversation-positioning:";

export type PendingWorkflowAction = WorkflowActionBody;
export type PendingPositioning = PositioningBody;

export const action_key = (accountId: string, workflowId: string) => ACTION_PREFIX + accountId + ":" + workflowId;
export const positioning_key = (accountId: string, workflowId: string) =>
  POSITIONING_PREFIX + accountId + ":" + workflowId;

function read_object(key: string): Record<string, unknown> | undefined {
  try {
    const value: unknown = JSON.parse(sessionStorage.getItem(key) ?? "null");
    return typeof value === "object" && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : undefined;
  } catch {
    return undefined;
  }
}

function write(key: string, record: object | undefined): void {
  try {
    if (record === undefined) sessionStorage.removeItem(key);
    else sessionStorage.setItem(key, JSON.stringify(record));
  } catch {
    // The pending write then lives only in the card.
  }
}

export function read_pending_action(accountId: string, workflowId: string): PendingWorkflowAction | undefined {
  const record = read_object(action_key(accountId, workflowId));
  if (!record || record.id !== workflowId) return undefined;
  if (typeof record.idem !== "string" || typeof record.action !== "string") return undefined;
  if (!Number.isInteger(record.expectedVersion)) return undefined;
  return record as PendingWorkflowAction;
}

export function store_pending_action(accountId: string, workflowId: string, record?: PendingWorkflowAction): void {
  write(action_key(accountId, workflowId), record);
}

export function read_pending_positioning(accountId: string, workflowId: string): PendingPositioning | undefined {
  const record = read_object(positioning_key(accountId, workflowId));
  if (!record) return undefined;
  const texts = ["idem", "sourceTaskId", "variant"].every((key) => typeof record[key] === "string");
  return texts ? (record as unknown as PendingPositioning) : undefined;
}

export function store_pending_positioning(accountId: string, workflowId: string, record?: PendingPositioning): void {
  write(positioning_key(accountId, workflowId), record);
}
