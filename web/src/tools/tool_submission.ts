// The body of a direct-tool task and its idempotency key: an unchanged body is sent again with
// the same key, so a submission whose outcome was unknown never makes a second task.
import type { TaskRecord, ToolRecord } from "../results/task_record";
import { drop_hidden_values } from "../workflow/catalogue/direct_tool_fields";
import type { ToolTaskBody } from "./tools_api";
import { with_single_option_defaults, type ToolField, type ToolValues } from "./tool_fields";

export interface SubmissionMemory {
  signature: string;
  key: string;
}

export interface SubmissionInputs {
  tool: ToolRecord;
  fields: readonly ToolField[];
  profileId: string;
  values: Readonly<ToolValues>;
  draftSourceId: string | null;
  /** The member's choice; undefined before any choice ("" = no course). */
  chosenCourse: string | undefined;
  courseChoices: ReadonlyArray<{ id: string }>;
  /** A revision: its instruction replaces the form, and its source the draft's. */
  revise?: { sourceId: string; instruction: string };
}

/** The course a task is filed under: the member's choice, else the only course there is. */
export function chosen_course(chosen: string | undefined, choices: ReadonlyArray<{ id: string }>): string {
  if (chosen !== undefined) return chosen;
  return choices.length === 1 ? choices[0].id : "";
}

export function task_body(inputs: SubmissionInputs): ToolTaskBody {
  const { tool, fields, revise } = inputs;
  const input = revise
    ? { instruction: revise.instruction }
    : drop_hidden_values(fields, with_single_option_defaults(fields, inputs.values));
  const body: ToolTaskBody = {
    moduleId: tool.id,
    expectedPoints: tool.points,
    profileId: inputs.profileId,
    input,
    kind: revise ? "revise" : "tool",
  };
  const course = chosen_course(inputs.chosenCourse, inputs.courseChoices);
  if (course !== "") body.enrollmentId = course;
  const source = revise?.sourceId ?? inputs.draftSourceId;
  if (source) body.sourceId = source;
  return body;
}

const ENDED = new Set(["failed", "cancelled"]);

/** The key for this body: the remembered one while the body is unchanged and the service has not
 *  shown its task as failed or cancelled, else a new one. */
export function submission_key(
  last: SubmissionMemory | null,
  body: ToolTaskBody,
  tasks: readonly TaskRecord[],
  new_key: () => string,
): SubmissionMemory {
  const signature = JSON.stringify(body);
  const ended = last !== null && tasks.some((task) => task.idem === last.key && ENDED.has(task.status ?? ""));
  if (last === null || last.signature !== signature || ended) return { signature, key: new_key() };
  return last;
}
