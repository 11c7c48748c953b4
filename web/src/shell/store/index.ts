// How a view reads the signed-in shell: one hook per piece of state or operation. Each hook
// re-renders its component only when its own piece changes. A view mounts inside the shell
// (or `ShellTestProvider` in tests); outside it the hooks throw.
import { useCallback, useContext, useEffect, useMemo, useRef, useSyncExternalStore } from "react";
import type { AiConsentRecord } from "../../privacy/request_guards";
import type { AccountSnapshot, RuntimeStatus } from "../account_records";
import type { TaskStub } from "../route_gate";
import type { ViewKey } from "../view_paths";
import { changed_fields } from "./keep_unchanged";
import type { ShellOperations } from "./operations";
import type { LearningSnapshot, ManagementSnapshot, TaskList } from "./replies";
import type { ShellRequests } from "./scoped_requests";
import {
  ShellContext,
  type AccountReset,
  type Navigate,
  type ProfileGateActions,
  type RunOperation,
  type SetNotice,
  type ShellCore,
  type ShellStep,
  type StepRun,
} from "./shell_core";
import type { AccountRecords, ProfileGateState, ShellState } from "./shell_state";

export type { AccountSnapshot, RuntimeStatus } from "../account_records";
export type { ShellOperations } from "./operations";
export type { LearningSnapshot, ManagementSnapshot, TaskList } from "./replies";
export { is_reply_dropped, ReplyDropped, type ShellRequests } from "./scoped_requests";
export { StepStopped } from "./shell_core";
export type {
  AccountDeparture,
  AccountReset,
  Navigate,
  RunOperation,
  SetNotice,
  ShellOperationFactory,
  ShellStep,
  StepRun,
} from "./shell_core";
export type { AccountRecords } from "./shell_state";
export type { NoticeKind } from "../../ui/notices";

const TEXT_OUTSIDE_SHELL = "this view needs the signed-in shell around it";
const TEXT_NO_ACCOUNT = "this view needs a signed-in account";

function useShellCore(): ShellCore {
  const core = useContext(ShellContext);
  if (core === null) throw new Error(TEXT_OUTSIDE_SHELL);
  return core;
}

/** One piece of the shell's state. `select` must return a stored value (or a primitive), never a
 *  new object, so that the component re-renders only when that piece changes. */
export function useShellState<T>(select: (state: ShellState) => T): T {
  const { state } = useShellCore();
  return useSyncExternalStore(state.subscribe, () => select(state.get()));
}

/** One piece of the signed-in account's records. */
function useRecord<K extends keyof AccountRecords>(key: K): AccountRecords[K] {
  return useShellState((state) => state.records[key]);
}

// ---- session and snapshot

/** The signed-in account's snapshot; views mount only while one exists. */
export function useAccount(): AccountSnapshot {
  const snapshot = useShellState((state) => state.snapshot);
  if (snapshot === null) throw new Error(TEXT_NO_ACCOUNT);
  return snapshot;
}

export function useRuntimeStatus(): RuntimeStatus | null {
  return useShellState((state) => state.status);
}

/** The shell's request functions; replies are typed per path (`native/service_replies.ts`) and
 *  every reply is dropped (`ReplyDropped`) unless it belongs to the account and shell that asked. */
export function useRequests(): ShellRequests {
  return useShellCore().requests;
}

/** GET /me, stored when newer than the snapshot shown. */
export function useReloadAccount(): () => Promise<AccountSnapshot> {
  return useShellCore().reloadAccount;
}

/** The account's AI-consent record as the consent store last gave it, whether a change of it is
 *  unconfirmed (AI work paused), and a way to take the record from the store again. */
export interface ConsentState {
  record: AiConsentRecord | undefined;
  isPaused: () => boolean;
  reread: () => void;
}

export function useConsent(): ConsentState {
  const { consentStore, state } = useShellCore();
  const record = useShellState((shell) => shell.consent);
  const reread = useCallback(() => state.set({ consent: consentStore.read() }), [consentStore, state]);
  return useMemo(() => ({ record, isPaused: consentStore.isPaused, reread }), [record, consentStore, reread]);
}

/** The member's business profile gate (null for other roles) and its actions. */
export function useProfileGate(): ProfileGateActions & { gate: ProfileGateState | null } {
  const { profile } = useShellCore();
  const gate = useShellState((state) => state.profileGate);
  return useMemo(() => ({ ...profile, gate }), [profile, gate]);
}

// ---- navigation

/** Changes the address; `replace` replaces the current history entry. */
export function useNavigate(): Navigate {
  return useShellCore().navigate;
}

/** The current path; re-renders on every change. */
export { usePath } from "../path_router";

export function useView(): ViewKey {
  return useShellState((state) => state.view);
}

// ---- operations and notices

/** Shows the shell's one notice; success and info notices vanish by themselves. */
export function useSetNotice(): SetNotice {
  return useShellCore().setNotice;
}

export function useSetPageError(): (text: string) => void {
  return useShellCore().setPageError;
}

export function useRunOperation(): RunOperation {
  return useShellCore().runOperation;
}

/** True while a user operation runs; controls that start one are disabled. */
export function useBusy(): boolean {
  return useShellState((state) => state.busy);
}

/** The operations the shell offers its views (navigation, sign-out, view data, and those the
 *  areas add). */
export function useShellOperations(): ShellOperations {
  return useShellCore().operations;
}

/** Registers `run` for `step` while the component is mounted; the latest `run` is the one called. */
export function useShellStep(step: ShellStep, run: StepRun): void {
  const { registerStep } = useShellCore();
  const latest = useRef(run);
  useEffect(() => {
    latest.current = run;
  });
  useEffect(() => registerStep(step, () => latest.current()), [registerStep, step]);
}

/** Runs every run registered for a step, in order; the first failure fails it (`StepStopped`
 *  when the run has told the user itself). */
export function useRunShellStep(): (step: ShellStep) => Promise<void> {
  return useShellCore().runStep;
}

// ---- per-account records

export function useTasks(): TaskList | null {
  return useRecord("tasks");
}

export function useLearning(): LearningSnapshot | null {
  return useRecord("learning");
}

export function useManagement(): ManagementSnapshot | null {
  return useRecord("management");
}

/** The result or task the page shows: a record, or a stub with only its id. */
export function useCurrentTask(): TaskStub | null {
  return useRecord("currentTask");
}

/** Stores one of the account's records; a reply equal to the stored one keeps the stored object,
 *  so a poll that brings nothing new re-renders nothing. */
function useSetRecord<K extends keyof AccountRecords>(key: K): (value: AccountRecords[K]) => void {
  const { state } = useShellCore();
  return useCallback(
    (value) =>
      state.set(({ records }) => {
        const changed = changed_fields(records, { [key]: value } as Partial<AccountRecords>);
        return Object.keys(changed).length === 0 ? {} : { records: { ...records, ...changed } };
      }),
    [state, key],
  );
}

export function useSetCurrentTask(): (task: TaskStub | null) => void {
  return useSetRecord("currentTask");
}

/** Stores the task list read by a view (the shell's own polls store theirs). */
export function useSetTasks(): (tasks: TaskList) => void {
  return useSetRecord("tasks");
}

export function useSelectedModule(): string | null {
  return useRecord("selectedModule");
}

/** The store profile the tool form fills from. */
export function useSelectedProfile(): string {
  return useRecord("selectedProfile");
}

export function useSelectProfile(): (profileId: string) => void {
  const { state } = useShellCore();
  return useCallback(
    (profileId) => state.set(({ records }) => ({ records: { ...records, selectedProfile: profileId } })),
    [state],
  );
}

/** True when the last progress read of the tool view failed. */
export function useProgressStale(): boolean {
  return useRecord("progressStale");
}

/** State that survives switching views but starts over for another account (drafts, selections,
 *  a page number): like `useState`, kept in the shell under `key`, which names it across the
 *  application ("<area>.<what>"). */
const NOTHING_STORED = Symbol("nothing stored");

export function useAccountScopedState<T>(key: string, initial: T): [T, (next: T | ((previous: T) => T)) => void] {
  const { state } = useShellCore();
  const stored = useShellState((shell) =>
    Object.hasOwn(shell.records.scoped, key) ? shell.records.scoped[key] : NOTHING_STORED,
  );
  const initialRef = useRef(initial);
  const set = useCallback(
    (next: T | ((previous: T) => T)) =>
      state.set(({ records }) => {
        const previous = Object.hasOwn(records.scoped, key) ? (records.scoped[key] as T) : initialRef.current;
        const value = typeof next === "function" ? (next as (previous: T) => T)(previous) : next;
        // Setting what is already stored (a poll clearing a mark that is clear) changes nothing.
        if (Object.hasOwn(records.scoped, key) && Object.is(value, previous)) return {};
        return { records: { ...records, scoped: { ...records.scoped, [key]: value } } };
      }),
    [state, key],
  );
  return [stored === NOTHING_STORED ? initial : (stored as T), set];
}

/** Registers a drop for what a view keeps outside the shell (a module-level draft store...): it
 *  runs with the account id being left, and how it was left, whenever the account changes, account
 *  access is cleared, or the shell ends. */
export function useAccountReset(reset: AccountReset): void {
  const { registerAccountReset } = useShellCore();
  const latest = useRef(reset);
  useEffect(() => {
    latest.current = reset;
  });
  useEffect(
    () => registerAccountReset((previous, departure) => latest.current(previous, departure)),
    [registerAccountReset],
  );
}
