// The body of a new guided task, built once per submission from the form's result and the scope.
import type { CapabilityInput } from "./value_rules";

export interface TaskScope {
  profileId: string;
  platformAccountId: string;
  /** The scope's platform; sent only under cost billing. */
  platform?: string;
  /** The scope's business-profile version; sent only under cost billing. */
  profileVersion?: number;
}

export interface GuidedTaskBody {
  route: "prompt-r1";
  toolId: string;
  profileId: string;
  platformAccountId: string;
  mode: string;
  input: Record<string, unknown>;
  parameters: Record<string, unknown>;
  idem: string;
  targetPlatform?: string;
  businessProfileExpectedVersion?: number;
  sourceTaskId?: string;
}

export interface TaskBodyRequest {
  toolId: string;
  mode: string;
  scope: TaskScope;
  capabilityInput: CapabilityInput;
  costBilling: boolean;
  /** Drawn by the caller for each new submission and kept with the body until its outcome is known. */
  idem: string;
  sourceTaskId?: string;
}

export function build_task_body(request: TaskBodyRequest): GuidedTaskBody {
  const { toolId, mode, scope, capabilityInput, costBilling, idem, sourceTaskId } = request;
  const body: GuidedTaskBody = {
    route: "prompt-r1",
    toolId,
    profileId: scope.profileId,
    platformAccountId: scope.platformAccountId,
    mode,
    input: capabilityInput.input,
    parameters: capabilityInput.parameters,
    idem,
  };
  if (costBilling) {
    body.targetPlatform = scope.platform;
    body.businessProfileExpectedVersion = scope.profileVersion;
  }
  if (sourceTaskId !== undefined) body.sourceTaskId = sourceTaskId;
  return body;
}
