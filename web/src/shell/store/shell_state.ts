import type { AiConsentRecord } from "../../privacy/request_guards";
import type { Notice } from "../../ui/notices";
import type { LeaveQuestion } from "../LeaveConfirmDialog";
import type { AccountSnapshot, RuntimeStatus } from "../account_records";
import type { TaskStub } from "../route_gate";
import type { ViewKey } from "../view_paths";
import type { LearningSnapshot, ManagementSnapshot, TaskList } from "./replies";

/** The member's business profile as the gate reads it (GET /business-profile). */
export interface BusinessProfileSnapshot {
  profileId?: string;
  ready?: boolean;
  version?: unknown;
  [key: string]: unknown;
}

export interface ProfileGateState {
  accountId: string;
  loading: boolean;
  snapshot?: BusinessProfileSnapshot;
  error?: string;
}

/** The one list of per-account state: everything here starts over, in the same change that
 *  replaces the snapshot, whenever the signed-in account changes (sign-in, sign-out, expiry),
 *  and views add theirs under `scoped` (`useAccountScopedState`). */
export interface AccountRecords {
  tasks: TaskList | null;
  learning: LearningSnapshot | null;
  management: ManagementSnapshot | null;
  currentTask: TaskStub | null;
  selectedModule: string | null;
  /** The store profile the tool form fills from. */
  selectedProfile: string;
  progressStale: boolean;
  /** A result opened from the points ledger returns to that ledger page. */
  ledger: Readonly<{ opened: boolean; page: number }>;
  scoped: Readonly<Record<string, unknown>>;
}

export const FRESH_RECORDS: AccountRecords = Object.freeze({
  tasks: null,
  learning: null,
  management: null,
  currentTask: null,
  selectedModule: null,
  selectedProfile: "",
  progressStale: false,
  ledger: Object.freeze({ opened: false, page: 1 }),
  scoped: Object.freeze({}),
});

/** The state of one signed-in shell; a fresh shell starts with this and nothing else. */
export interface ShellState {
  /** True until the first status read has ended. */
  opening: boolean;
  status: RuntimeStatus | null;
  snapshot: AccountSnapshot | null;
  view: ViewKey;
  pageError: string;
  notice: Notice | null;
  /** A user operation runs. */
  busy: boolean;
  signingOut: boolean;
  consent: AiConsentRecord | undefined;
  profileGate: ProfileGateState | null;
  /** Bumped to restart the polling. */
  refresh: number;
  resetInProgress: boolean;
  /** The question asked before leaving unsaved work, while it waits for its answer. */
  leaveQuestion: LeaveQuestion | null;
  /** Where the profile view's back button leads. */
  profileReturnPath: string;
  records: AccountRecords;
}

export function initial_shell_state(): ShellState {
  return {
    opening: true,
    status: null,
    snapshot: null,
    view: "home",
    pageError: "",
    notice: null,
    busy: false,
    signingOut: false,
    consent: undefined,
    profileGate: null,
    refresh: 0,
    resetInProgress: false,
    leaveQuestion: null,
    profileReturnPath: "/home",
    records: FRESH_RECORDS,
  };
}

export function account_id_of(state: ShellState): string {
  return state.snapshot?.account.id ?? "";
}
