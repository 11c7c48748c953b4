import { useState } from "react";
import type { RequestFunction } from "../native/request_client";
import type { CatalogSnapshot, WorkflowRecord, WorkflowStep } from "../workflow/api/records";
import { find_capability } from "../workflow/catalogue/capabilities";
import { CAPABILITY_UNAVAILABLE_TEXT } from "../workflow/fields/metadata";
import { shows_supplement } from "../workflow/page/workflow_actions";
import { CandidateChoice } from "../workflow/steps/CandidateChoice";
import { ReviewConfirmationPanel } from "../workflow/steps/ReviewConfirmationPanel";
import { continue_action_label } from "../workflow/steps/step_rules";
import { CancelFollowUpControl } from "./CancelFollowUpControl";
import { ConsultantReviewForm } from "./ConsultantReviewForm";
import { ConversationSupplementForm } from "./ConversationSupplementForm";
import { CustomerAcceptanceForm } from "./CustomerAcceptanceForm";
import { PendingWriteStatus } from "./PendingWriteStatus";
import { useWorkflowCardRequests } from "./useWorkflowCardRequests";
import {
  candidate_offers,
  is_allowed,
  positioning_candidates,
  workflow_scope,
  type ActionFields,
} from "./workflow_card_rules";

interface Props {
  accountId: string;
  workflowId: string;
  workflow: WorkflowRecord | null;
  request: RequestFunction;
  catalog: CatalogSnapshot | null;
  onWorkflow: (record: WorkflowRecord) => void;
  onCatalog: (catalog: CatalogSnapshot) => void;
}

/** Every action the workflow allows now, with the state of the card's last write. */
export function WorkflowCardActions({
  accountId,
  workflowId,
  workflow,
  request,
  catalog,
  onWorkflow,
  onCatalog,
}: Props) {
  const [note, setNote] = useState("");
  const [accepted, setAccepted] = useState(false);
  const [cancelOpen, setCancelOpen] = useState(false);
  const last: WorkflowStep | undefined = workflow?.steps.at(-1);
  const scope = workflow_scope(catalog, workflow);
  const requests = useWorkflowCardRequests({
    accountId,
    workflowId,
    workflow,
    last,
    scope,
    request,
    onWorkflow,
    onCatalog,
    onActionDone: () => {
      setCancelOpen(false);
      setAccepted(false);
      setNote("");
    },
  });
  if (!workflow) return null;

  const { locked, send } = requests;
  const allowed = (action: string) => is_allowed(workflow, action);
  const positionings = positioning_candidates(workflow, last, scope);
  return (
    <div className="conversation-workflow-actions">
      <PendingWriteStatus requests={requests} />
      {candidate_offers(workflow, last).map((offer) => (
        <CandidateChoice
          key={offer.group}
          title={offer.title}
          items={offer.items}
          buttonLabel={offer.buttonLabel}
          pending={locked}
          selectedId={offer.selectedId}
          groupName={offer.group}
          onConfirm={(id) => void send(offer.fields(id))}
        />
      ))}
      {positionings.length > 0 ? (
        <CandidateChoice
          title="确认当前生效的定位"
          items={positionings}
          buttonLabel="确认生效（保留历史成果）"
          pending={locked}
          groupName={workflow.id + ":positionings"}
          onConfirm={requests.activate}
        />
      ) : null}
      <ReviewConfirmationPanel
        workflow={workflow}
        pending={locked}
        onConfirm={(action) => send(action as unknown as ActionFields)}
      />
      {shows_supplement(workflow) && last ? (
        find_capability(last.toolId) ? (
          <ConversationSupplementForm
            key={workflow.id + ":" + workflow.expectedVersion}
            workflow={workflow}
            step={last}
            locked={locked}
            onSend={(input) => send({ action: "continue", input })}
          />
        ) : (
          <p className="conversation-workflow-progress">{CAPABILITY_UNAVAILABLE_TEXT}</p>
        )
      ) : allowed("continue") ? (
        <button type="button" className="button" disabled={locked} onClick={() => void send({ action: "continue" })}>
          {continue_action_label(workflow)}
        </button>
      ) : null}
      {allowed("resume") ? (
        <button type="button" className="button" disabled={locked} onClick={() => void send({ action: "resume" })}>
          恢复原任务
        </button>
      ) : null}
      {allowed("consultant_review") ? (
        <ConsultantReviewForm
          note={note}
          onNote={setNote}
          locked={locked}
          onReview={(approved) => void send({ action: "consultant_review", approved, note: note.trim() })}
        />
      ) : null}
      {allowed("customer_accept") ? (
        <CustomerAcceptanceForm
          accepted={accepted}
          onAccepted={setAccepted}
          locked={locked}
          onAccept={() => void send({ action: "customer_accept", confirmed: true })}
        />
      ) : null}
      {allowed("cancel") ? (
        <CancelFollowUpControl
          open={cancelOpen}
          onOpen={setCancelOpen}
          locked={locked}
          onCancel={() => void send({ action: "cancel" })}
        />
      ) : null}
    </div>
  );
}
