// The guided workflow's service calls over the request function the page is given (the
// shell's `guided_request`). Each call sends exactly the body it is handed and checks the reply
// where it enters; failures pass through unchanged, so callers can tell an unknown outcome.
import type { RequestFunction } from "../../native/request_client";
import { RequestError } from "../../native/request_error";
import {
  read_catalog,
  read_scope,
  read_task,
  read_workflow,
  TEXT_BAD_REPLY,
  type CatalogSnapshot,
  type GuidedTaskRecord,
  type ScopeRef,
  type WorkflowRecord,
  type WorkflowScope,
} from "./records";
import type { BusinessProfile } from "../catalogue/business_profile";
import type { GuidedTaskBody } from "../form/task_body";

export interface WorkflowActionBody {
  action: string;
  id: string;
  expectedVersion: number;
  idem: string;
  [field: string]: unknown;
}

export interface ProfileSaveBody {
  profileId: string;
  platformAccountId: string;
  expectedVersion: number;
  idem: string;
  profile: BusinessProfile;
  confirmedProfileFields: string[];
}

export interface PositioningBody {
  profileId: string;
  platformAccountId: string;
  sourceTaskId: string;
  variant: string;
  expectedVersion: number;
  idem: string;
}

/** A created guided task: its reply names the workflow it opened. */
export type CreatedTask = GuidedTaskRecord & { r1: NonNullable<GuidedTaskRecord["r1"]> };

export interface WorkflowApi {
  catalog(scope?: ScopeRef): Promise<CatalogSnapshot>;
  create(body: GuidedTaskBody): Promise<CreatedTask>;
  task(id: string): Promise<GuidedTaskRecord>;
  workflow(id: string): Promise<WorkflowRecord>;
  action(body: WorkflowActionBody): Promise<WorkflowRecord>;
  saveProfile(body: ProfileSaveBody): Promise<WorkflowScope>;
  activatePositioning(body: PositioningBody): Promise<WorkflowScope>;
}

/** The catalogue's path: no query without a scope, else exactly the scope's two ids. */
export function catalog_path(scope?: ScopeRef): string {
  if (!scope) return "/prompt-r1/catalog";
  const query = new URLSearchParams({ profileId: scope.profileId, platformAccountId: scope.platformAccountId });
  return "/prompt-r1/catalog?" + query.toString();
}

export function workflow_path(id: string): string {
  return "/prompt-r1/workflow?id=" + encodeURIComponent(id);
}

export function task_path(id: string): string {
  return "/task?id=" + encodeURIComponent(id);
}

/** The task may well exist when its creation's reply cannot be read, so the outcome is unknown
 *  and only a re-check with the same body may settle it. */
function read_created_task(reply: unknown): CreatedTask {
  let task: GuidedTaskRecord | undefined;
  try {
    task = read_task(reply);
  } catch {
    task = undefined;
  }
  if (task?.r1) return { ...task, r1: task.r1 };
  throw new RequestError(TEXT_BAD_REPLY, { retryable: false, outcomeUnknown: true });
}

export function workflow_api(request: RequestFunction): WorkflowApi {
  return {
    catalog: async (scope) => read_catalog(await request(catalog_path(scope))),
    create: async (body) => read_created_task(await request("/tasks", body)),
    task: async (id) => read_task(await request(task_path(id))),
    workflow: async (id) => read_workflow(await request(workflow_path(id))),
    action: async (body) => read_workflow(await request("/prompt-r1/workflow/action", body)),
    saveProfile: async (body) => read_scope(await request("/prompt-r1/profile", body)),
    activatePositioning: async (body) => read_scope(await request("/prompt-r1/positioning/activate", body)),
  };
}

/** The page of one workflow. */
export function workflow_route(id: string): string {
  return "/prompt-r1/workflows/" + encodeURIComponent(id);
}
