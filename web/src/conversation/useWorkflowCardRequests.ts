import { useEffect, useMemo, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message, is_outcome_unknown } from "../native/request_error";
import { useSingleFlight } from "../ui/useSingleFlight";
import type { CatalogSnapshot, WorkflowRecord, WorkflowScope, WorkflowStep } from "../workflow/api/records";
import { workflow_api, type WorkflowActionBody } from "../workflow/api/workflow_api";
import { action_body } from "../workflow/page/workflow_actions";
import { positioning_body, type ActionFields } from "./workflow_card_rules";
import {
  read_pending_action,
  read_pending_positioning,
  store_pending_action,
  store_pending_positioning,
  type PendingPositioning,
  type PendingWorkflowAction,
} from "./workflow_card_storage";

export interface WorkflowCardTarget {
  accountId: string;
  workflowId: string;
  workflow: WorkflowRecord | null;
  last: WorkflowStep | undefined;
  scope: WorkflowScope | undefined;
  request: RequestFunction;
  onWorkflow: (record: WorkflowRecord) => void;
  onCatalog: (catalog: CatalogSnapshot) => void;
  /** Told when an action went through, so the card empties what was typed for it. */
  onActionDone: () => void;
}

export interface WorkflowCardRequests {
  pendingAction: PendingWorkflowAction | undefined;
  pendingPositioning: PendingPositioning | undefined;
  error: string;
  /** Whether the pending action's outcome is unknown rather than still awaited. */
  unknown: boolean;
  requesting: boolean;
  /** No new write may start: one runs, or one's outcome is still to be checked. */
  locked: boolean;
  send: (fields: ActionFields) => Promise<void>;
  recheck_action: () => void;
  activate: (variant: string) => void;
  recheck_positioning: () => void;
}

/** The workflow card's writes: an action or a positioning activation, one at a time, each kept
 *  until its outcome is known and re-checked unchanged. */
export function useWorkflowCardRequests(target: WorkflowCardTarget): WorkflowCardRequests {
  const { accountId, workflowId, workflow, last, scope, request, onWorkflow, onCatalog, onActionDone } = target;
  const api = useMemo(() => workflow_api(request), [request]);
  const [pendingAction, setPendingAction] = useState(() => read_pending_action(accountId, workflowId));
  const [pendingPositioning, setPendingPositioning] = useState(() => read_pending_positioning(accountId, workflowId));
  const [error, setError] = useState("");
  const [unknown, setUnknown] = useState(false);
  const flight = useSingleFlight();
  const shown = useRef(true);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const requesting = flight.busy !== null;
  const locked = requesting || pendingAction !== undefined || pendingPositioning !== undefined;

  const keep_action = (record?: PendingWorkflowAction) => {
    store_pending_action(accountId, workflowId, record);
    setPendingAction(record);
  };
  const keep_positioning = (record?: PendingPositioning) => {
    store_pending_positioning(accountId, workflowId, record);
    setPendingPositioning(record);
  };

  const send_body = (body: WorkflowActionBody) =>
    flight.run(true, async () => {
      setError("");
      keep_action(body);
      try {
        const reply = await api.action(body);
        if (!shown.current) return;
        keep_action(undefined);
        setUnknown(false);
        onActionDone();
        onWorkflow(reply);
      } catch (failure) {
        if (!shown.current) return;
        const outcomeUnknown = is_outcome_unknown(failure);
        setUnknown(outcomeUnknown);
        if (!outcomeUnknown) keep_action(undefined);
        setError(error_message(failure, "操作暂未完成，请按原请求核对。"));
      }
    });

  const send = async (fields: ActionFields) => {
    if (!workflow || pendingAction || pendingPositioning || requesting) return;
    await send_body(action_body(workflow, fields));
  };

  const recheck_action = () => {
    if (pendingAction && !requesting) void send_body(pendingAction);
  };

  const activate = (variant: string) => {
    if (!workflow || !last || requesting || pendingAction) return;
    if (!scope?.canActivatePositioning && !pendingPositioning) return;
    if (pendingPositioning && pendingPositioning.variant !== variant) {
      setError("上次定位确认结果未明，请先按原请求核对。");
      return;
    }
    const body = pendingPositioning ?? positioning_body(workflow, last, scope, variant);
    void flight.run(true, async () => {
      setError("");
      keep_positioning(body);
      try {
        await api.activatePositioning(body);
        const fresh = await api.catalog({
          profileId: workflow.profileId,
          platformAccountId: workflow.platformAccountId,
        });
        if (!shown.current) return;
        onCatalog(fresh);
        keep_positioning(undefined);
        setUnknown(false);
      } catch (failure) {
        if (!shown.current) return;
        const outcomeUnknown = is_outcome_unknown(failure);
        setUnknown(outcomeUnknown);
        if (!outcomeUnknown) keep_positioning(undefined);
        setError(
          error_message(failure, "定位确认尚未完成。") + (outcomeUnknown ? " 请按原请求核对，勿重新选择。" : ""),
        );
      }
    });
  };

  const recheck_positioning = () => {
    if (pendingPositioning) activate(pendingPositioning.variant);
  };

  return {
    pendingAction,
    pendingPositioning,
    error,
    unknown,
    requesting,
    locked,
    send,
    recheck_action,
    activate,
    recheck_positioning,
  };
}
