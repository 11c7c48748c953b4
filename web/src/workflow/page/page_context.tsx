// What the parts of the guided page share: the service calls, the catalogue and scope, the one
// runner of writes and the page-wide flags.
import { createContext, useContext, type ReactNode } from "react";
import type { CatalogSnapshot, GuidedTaskRecord, ScopeRef, WorkflowRecord, WorkflowScope } from "../api/records";
import type { WorkflowApi } from "../api/workflow_api";
import type { GuidedMemory } from "./guided_memory";

export type PageOperation = () => Promise<void>;

/** One step's result as the shell's result actions take it. */
export interface StepResultTask {
  id: string;
  result: string;
  title: string;
  printText: string;
}

export interface SubmittedTasks {
  tasks: GuidedTaskRecord[];
  loading: boolean;
  error: string;
  loaded: boolean;
  reload: () => void;
}

export interface GuidedPage {
  api: WorkflowApi;
  navigate: (path: string) => void;
  /** Opens the business profile page, remembering the way back. */
  openBusinessProfile: () => void;
  accountId: string;
  memory: GuidedMemory;
  catalog: CatalogSnapshot | null;
  scope: WorkflowScope | null;
  setScope: (scope: WorkflowScope | null) => void;
  costBilling: boolean;
  loadCatalog: (scope?: ScopeRef) => Promise<void>;
  /** Runs one write at a time; while an outcome is unknown only a re-check is sent. */
  run: (operation: PageOperation, recheck?: boolean) => Promise<void>;
  pending: boolean;
  unknown: boolean;
  /** Pending or outcome unknown: every write control is disabled. */
  locked: boolean;
  setPageError: (text: string) => void;
  /** False once the page has closed; late replies check it. */
  isOpen: () => boolean;
  submitted: SubmittedTasks;
  workflow: WorkflowRecord | null;
  setWorkflow: (incoming: WorkflowRecord) => void;
  invalidatePoll: () => void;
  clearPollError: () => void;
  renderResultActions?: (task: StepResultTask) => ReactNode;
}

export const GuidedPageContext = createContext<GuidedPage | null>(null);

export function useGuidedPage(): GuidedPage {
  const page = useContext(GuidedPageContext);
  if (page === null) throw new Error("a part of the guided page rendered outside it");
  return page;
}
