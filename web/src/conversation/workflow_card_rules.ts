// What a conversation's workflow card offers: pure rules over the workflow record, so the card
// shows exactly the choices `allowedActions` and the last step allow, and each choice becomes
// the request it stands for.
import type { CatalogSnapshot, WorkflowRecord, WorkflowScope, WorkflowStep } from "../workflow/api/records";
import type { PositioningBody } from "../workflow/api/workflow_api";
import { candidates_of, selection_candidates, type CandidateItem } from "../workflow/api/workflow_records";
import { list_value, record_value, text_value } from "../workflow/fields/values";
import { is_cost_billed } from "../workflow/page/workflow_actions";
import { can_confirm_positioning, locked_supplement_fields, supplement_fields } from "../workflow/steps/step_rules";

/** A workflow action's own fields; the body adds the record's id, version and idem. */
export type ActionFields = { action: string } & Record<string, unknown>;

/** One choice among candidates the card offers, and the action each candidate sends. */
export interface CandidateOffer {
  group: string;
  title: string;
  items: CandidateItem[];
  buttonLabel: string;
  selectedId: string | null;
  fields: (id: string) => ActionFields;
}

export function is_allowed(workflow: WorkflowRecord | null, action: string): boolean {
  return workflow?.allowedActions.includes(action) === true;
}

/** The catalogue's entry for the workflow's own scope. */
export function workflow_scope(catalog: CatalogSnapshot | null, workflow: WorkflowRecord | null) {
  return catalog?.scopes.find(
    (entry) => entry.profileId === workflow?.profileId && entry.platformAccountId === workflow?.platformAccountId,
  );
}

/** The output of the last step once it is completed: only it offers choices. */
function finished_output(last: WorkflowStep | undefined) {
  return last !== undefined && last.status === "completed" ? last.output : undefined;
}

/** The topic, the script and each waiting publishing day's script to choose, in that order. */
export function candidate_offers(workflow: WorkflowRecord, last: WorkflowStep | undefined): CandidateOffer[] {
  if (!last) return [];
  const output = finished_output(last);
  const offers: CandidateOffer[] = [];
  const topics = is_allowed(workflow, "select_topic") ? selection_candidates(output, "topics") : [];
  if (topics.length > 0) {
    offers.push({
      group: workflow.id + ":topics",
      title: "选择一条选题",
      items: topics,
      buttonLabel: "确认这条选题",
      selectedId: workflow.selectedTopicId,
      fields: (topicId) => ({ action: "select_topic", taskId: last.taskId, topicId }),
    });
  }
  const scripts = is_allowed(workflow, "select_script");
  const copies = scripts ? selection_candidates(output, "copies") : [];
  if (copies.length > 0) {
    offers.push({
      group: workflow.id + ":copies",
      title: "选择口播版本",
      items: copies,
      buttonLabel: "确认这版口播与时长",
      selectedId: workflow.selectedCopyVersionId,
      fields: (copyVersionId) => ({ action: "select_script", taskId: last.taskId, copyVersionId }),
    });
  }
  const data = record_value(output?.data);
  const waiting = list_value(data.pendingSelections).map(text_value);
  const days = scripts
    ? list_value(data.days).flatMap((entry) =>
        typeof entry === "object" && entry !== null ? [record_value(entry)] : [],
      )
    : [];
  days.forEach((day, dayIndex) => {
    const offered =
      list_value(day.copies).some((copy) => typeof copy === "object" && copy !== null) &&
      typeof day.dayId === "string" &&
      waiting.includes(day.dayId);
    if (!offered) return;
    offers.push({
      group: workflow.id + ":day:" + dayIndex,
      title: "发布日 " + (dayIndex + 1) + "：选择口播",
      items: candidates_of(day.copies, "copies"),
      buttonLabel: "确认这一天的口播",
      selectedId: text_value(day.selectedCopyVersionId) || null,
      fields: (copyVersionId) => ({ action: "select_script", taskId: last.taskId, copyVersionId, dayIndex }),
    });
  });
  return offers;
}

/** The positionings the last step offers to make current, where the scope allows it. */
export function positioning_candidates(
  workflow: WorkflowRecord,
  last: WorkflowStep | undefined,
  scope: WorkflowScope | undefined,
): CandidateItem[] {
  const output = finished_output(last);
  return output && scope?.canActivatePositioning && last && can_confirm_positioning(workflow, last)
    ? selection_candidates(output, "positionings")
    : [];
}

/** The activation of one positioning the last step offered, against the scope's version. */
export function positioning_body(
  workflow: WorkflowRecord,
  last: WorkflowStep,
  scope: WorkflowScope | undefined,
  variant: string,
): PositioningBody {
  return {
    profileId: workflow.profileId,
    platformAccountId: workflow.platformAccountId,
    sourceTaskId: last.taskId,
    variant,
    expectedVersion: scope?.positioningVersion ?? 0,
    idem: crypto.randomUUID(),
  };
}

/** The fields the supplement asks for: only those the workflow reports missing. */
export function supplement_form_fields(workflow: WorkflowRecord, step: WorkflowStep) {
  const cost = is_cost_billed(workflow);
  return supplement_fields(step.toolId, locked_supplement_fields(workflow)).filter(
    (field) =>
      workflow.missingFields.includes(field.key) ||
      (cost && field.kind === "matrix" && workflow.missingFields.includes("matrixAccountMaterials")),
  );
}
