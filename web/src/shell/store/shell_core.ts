import { createContext } from "react";
import type { ConsentStore } from "../../privacy/consent_store";
import type { NoticeKind } from "../../ui/notices";
import type { AccountSnapshot } from "../account_records";
import type { ExternalStore } from "./external_store";
import type { ShellOperations } from "./operations";
import type { ShellRequests } from "./scoped_requests";
import type { BusinessProfileSnapshot, ShellState } from "./shell_state";
import type { StepSlot } from "./step_order";

export type Navigate = (path: string, options?: { replace?: boolean }) => void;
export type SetNotice = (text: string, kind?: NoticeKind) => void;

/** Runs a user operation: busy flag, page error and notice cleared, the operation, then (unless
 *  `reload` is false) the account read again and the success notice; a failure goes to the page
 *  error strip and ends in `undefined`. */
export type RunOperation = <T>(
  operation: () => Promise<T>,
  success?: string,
  reload?: boolean,
) => Promise<T | undefined>;

/** The moments the shell waits for views' own work: unsaved drafts are saved before the account
 *  signs out, before the way home, before an update restarts the application. */
export type ShellStep = "before-sign-out" | "before-home" | "before-update";
export type StepRun = () => Promise<void>;

/** Whether the page holds work that closing it would lose. */
export type LeaveCheck = () => boolean;

/** A step's run throws this to stop the step quietly: it has told the user itself (a notice, a
 *  question answered "keep editing") and no error is shown. */
export class StepStopped extends Error {
  constructor() {
    super("");
    this.name = "StepStopped";
  }
}

/** How an account was left: "signed-out" by the member's sign-out, once its questions were
 *  answered and its POST /logout went through or ended this device's session all the same (the
 *  native core's unconfirmed sign-out), so what the member agreed to leave goes too; "gone"
 *  any other way (another account, a session end, the native clean-up, the shell's end, the refused
 *  role's sign-out, which asks nothing), which keeps what the page holds for the account's return. */
export type AccountDeparture = "signed-out" | "gone";

/** Called with the account id that is being left, when the account changes or the shell ends. */
export type AccountReset = (previousAccountId: string, departure: AccountDeparture) => void;

/** The member's business profile gate. */
export interface ProfileGateActions {
  /** GET /business-profile, stored as loaded; failures reach the caller. */
  reload: () => Promise<BusinessProfileSnapshot>;
  /** Reads the profile again, showing loading and then the profile or the error. */
  retry: () => void;
  /** Stores a profile the editor saved as the loaded one. */
  storeLoaded: (snapshot: BusinessProfileSnapshot) => void;
}

/** One signed-in shell's state and the operations over it; created once per shell. */
export interface ShellCore {
  state: ExternalStore<ShellState>;
  /** For views: replies are dropped unless they belong to the account and the shell that asked. */
  requests: ShellRequests;
  navigate: Navigate;
  setNotice: SetNotice;
  setPageError: (text: string) => void;
  runOperation: RunOperation;
  reloadAccount: () => Promise<AccountSnapshot>;
  consentStore: ConsentStore;
  profile: ProfileGateActions;
  operations: ShellOperations;
  /** Runs every run registered for `step`, in order; the first failure fails the step. */
  runStep: (step: ShellStep) => Promise<void>;
  /** An area's run takes its `slot` in the operation table's step order; a view's own runs go
   *  after those. */
  registerStep: (step: ShellStep, run: StepRun, slot?: StepSlot) => () => void;
  registerAccountReset: (reset: AccountReset) => () => void;
  /** While `unsaved` answers true, closing or reloading the page asks first. */
  registerLeaveCheck: (unsaved: LeaveCheck) => () => void;
}

/** Builds some of the operations from the shell's core; runs once per shell. */
export type ShellOperationFactory = (core: ShellCore) => Partial<ShellOperations>;

export const ShellContext = createContext<ShellCore | null>(null);
