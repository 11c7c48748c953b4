import { is_companion_platform, is_companion_role_refused } from "../../native/companion";
import { ConsentStore } from "../../privacy/consent_store";
import { invalidate_print_job, track_print_account } from "../../results/print_job";
import { notice_holder } from "../../ui/notices";
import { single_flight } from "../../ui/single_flight";
import type { AccountSnapshot } from "../account_records";
import type { RootLinks } from "../AppRoot";
import { make_back_navigation } from "../navigation/back_navigation";
import { make_view_navigation } from "../navigation/view_navigation";
import { OPERATION_TABLE, STEP_ORDER } from "../operation_table";
import { make_run_operation } from "../operations/run_operation";
import { navigate as navigate_to } from "../path_router";
import { make_profile_gate, type ProfileGate } from "../profile_gate";
import { make_shell_requests, type ShellRequests } from "../shell_requests";
import { SnapshotSequence } from "../snapshot_sequence";
import { create_external_store } from "../store/external_store";
import { changed_fields, keep_unchanged } from "../store/keep_unchanged";
import type { CoreShellOperations, ShellOperations } from "../store/operations";
import { read_account_snapshot } from "../store/replies";
import { scope_requests } from "../store/scoped_requests";
import type { Navigate, ShellCore } from "../store/shell_core";
import { account_id_of, FRESH_RECORDS, initial_shell_state, type AccountRecords } from "../store/shell_state";
import { account_reset_registry, leave_guard, step_registry } from "../store/steps";
import { make_view_data_loader } from "../view_data/load_view_data";

const TEXT_CONSENT_NOTICE = "请先阅读当前 AI 使用说明；已有资料与成果仍可使用。";
const TEXT_CONSENT_NOTICE_LONG = "请先阅读当前 AI 使用说明。";
const TEXT_GUIDED_CONSENT_NOTICE = "请先阅读并明确同意当前 AI 使用说明；已有成果仍可查看和导出。";
const AI_CONSENT_PATH = "/account/security/ai";

/** Session marks: never reset inside one shell; the root replaces the shell to start again. */
export interface SessionMarks {
  /** False once account access stopped: nothing more is sent. */
  allowed: boolean;
  /** Kept apart from `allowed`: in a development build strict mode removes and mounts a component
   *  once straight away, and only a real removal may keep requests refused. */
  removed: boolean;
  /** A password reset by SMS started: a session expiry leaves the path alone. */
  resetStarted: boolean;
}

/** The shell's core with what only the shell itself uses. */
export interface ShellSession extends ShellCore {
  links: { current: RootLinks };
  marks: SessionMarks;
  profile: ProfileGate;
  /** The request layers without the reply check: the shell's own reads check ownership themselves. */
  layered: ShellRequests;
  /** GET /me; `wanted` tells whether the reply may still be applied. */
  reloadAccountIf: (wanted: () => boolean) => Promise<AccountSnapshot>;
  /** Stores fields of `account`'s records; false (nothing stored) when that account is no longer
   *  the signed-in one of a live shell. */
  fillRecords: (account: string, fields: Partial<AccountRecords>) => boolean;
  /** Drops the account and goes to the sign-in page. */
  forgetAccount: (replace: boolean) => void;
  /** The session expired: the account is dropped and, unless a reset runs, the sign-in page shown. */
  expire: () => void;
  /** The native core cleared the account: nothing more is sent, per-account drops run. */
  accountCleared: () => void;
  /** The sign-out of the refused-role frame: no draft checks, the entry replaced. */
  signOutRefused: () => Promise<void>;
  refused: () => boolean;
  /** The shell is shown (also again, after a strict-mode remount): the page-leave guard listens. */
  begin: () => void;
  /** The shell is removed: the per-account drops run, the notice timer and the page-leave guard
   *  stop. */
  end: () => void;
}

/** Creates one shell's state and operations. `links` follows the root's latest links. */
export function create_shell_session(links: { current: RootLinks }): ShellSession {
  const state = create_external_store(initial_shell_state());
  const marks: SessionMarks = { allowed: true, removed: false, resetStarted: false };
  const sequence = new SnapshotSequence();
  const steps = step_registry(STEP_ORDER);
  const resets = account_reset_registry();
  // Armed by `begin` once the shell is shown: a shell React makes and drops unshown leaves nothing.
  const leaving = leave_guard();
  const companion = is_companion_platform();
  const current_account = () => account_id_of(state.get());

  const navigate: Navigate = (path, options) => navigate_to(path, options?.replace === true);
  const notices = notice_holder((notice) => state.set({ notice }));
  const setNotice = notices.setNotice;
  const setPageError = (text: string) => state.set({ pageError: text });

  const consentStore = ConsentStore(current_account, (record) => state.set({ consent: record }));
  const stop_account_access = () => {
    marks.allowed = false;
    links.current.onStopped();
  };
  let logout_on_its_way: Promise<boolean> | null = null;
  const layered = make_shell_requests(links.current.requests, {
    allowed: () => marks.allowed && !marks.removed,
    store: consentStore,
    onConsentNeeded: (long) => {
      consentStore.invalidate();
      navigate(AI_CONSENT_PATH);
      setNotice(long ? TEXT_CONSENT_NOTICE_LONG : TEXT_CONSENT_NOTICE, "info");
    },
    onGuidedConsentNeeded: () => {
      navigate(AI_CONSENT_PATH);
      setNotice(TEXT_GUIDED_CONSENT_NOTICE, "info");
    },
    onAccountGone: stop_account_access,
    signingOut: () => logout_on_its_way,
  });
  const owns = (account: string) => !marks.removed && current_account() === account;
  const requests = scope_requests(layered, { owner: current_account, owns });

  /** The snapshot is replaced; for another account the per-account records start over in the
   *  same change, so no render shows one account's records with another's snapshot. */
  const applySnapshot = (snapshot: AccountSnapshot | null) => {
    const previous = current_account();
    const next = snapshot?.account.id ?? "";
    state.set(({ snapshot: shown, records }) => ({
      snapshot: keep_unchanged(shown, snapshot),
      records: previous === next ? records : FRESH_RECORDS,
    }));
    track_print_account(snapshot?.account.id ?? null);
    if (previous !== next) resets.run(previous);
  };

  const fillRecords = (account: string, fields: Partial<AccountRecords>) => {
    if (!owns(account)) return false;
    state.set(({ records }) => {
      const changed = changed_fields(records, fields);
      return Object.keys(changed).length === 0 ? {} : { records: { ...records, ...changed } };
    });
    return true;
  };

  const reloadAccountIf = async (wanted: () => boolean) => {
    const ticket = sequence.issue();
    const reply = read_account_snapshot(await layered.shell_request("/me"));
    if (!wanted() || marks.removed || !sequence.accept(ticket)) return reply;
    applySnapshot(reply);
    const loaded = state.get().profileGate;
    const profileId =
      loaded?.accountId === reply.account.id && loaded.snapshot?.profileId
        ? loaded.snapshot.profileId
        : (reply.profiles?.[0]?.id ?? "");
    fillRecords(reply.account.id, { selectedProfile: profileId });
    return reply;
  };
  const reloadAccount = () => reloadAccountIf(() => true);

  const dropAccount = () => {
    sequence.drop();
    applySnapshot(null);
  };
  const forgetAccount = (replace: boolean) => {
    dropAccount();
    navigate("/login", { replace });
  };

  const runOperation = make_run_operation(state, setNotice, reloadAccount);
  const refused = () => {
    const snapshot = state.get().snapshot;
    return snapshot !== null && is_companion_role_refused(companion, snapshot.account.role);
  };

  /** Ends the session on the service and drops the account; `replace` replaces the entry. */
  const logOut = async (replace: boolean) => {
    invalidate_print_job();
    const logout = requests.shell_request("/logout", {});
    // Calls made from here on wait until the account is forgotten or kept (the shell's request layers).
    let settle: (signedOut: boolean) => void = () => undefined;
    logout_on_its_way = new Promise<boolean>((resolve) => (settle = resolve));
    let signedOut = false;
    try {
      await logout;
      forgetAccount(replace);
      signedOut = true;
    } finally {
      logout_on_its_way = null;
      settle(signedOut);
    }
  };

  const signOutFlight = single_flight();
  const sign_out = async () => {
    if (signOutFlight.running() || state.get().busy) return;
    await signOutFlight.run(async () => {
      state.set({ signingOut: true });
      // Requests still on the wire are refused once the service has ended the session: that end is
      // this sign-out's own, not a lost session, so the root does not show the lost-session screen.
      links.current.onSessionActive(false);
      try {
        await runOperation(
          async () => {
            await steps.run("before-sign-out");
            await logOut(false);
          },
          "",
          false,
        );
      } finally {
        state.set({ signingOut: false });
        links.current.onSessionActive(account_id_of(state.get()) !== "");
      }
    });
  };

  const signOutRefused = async () => {
    await runOperation(() => logOut(true), "", false);
  };

  const session: ShellSession = {
    state,
    requests,
    navigate,
    setNotice,
    setPageError,
    runOperation,
    reloadAccount,
    consentStore,
    profile: make_profile_gate(state, layered.shell_request),
    operations: {} as ShellOperations,
    runStep: steps.run,
    registerStep: steps.register,
    registerAccountReset: resets.register,
    registerLeaveCheck: leaving.register,
    links,
    marks,
    layered,
    reloadAccountIf,
    fillRecords,
    forgetAccount,
    expire() {
      dropAccount();
      if (!marks.resetStarted) navigate("/login", { replace: true });
    },
    accountCleared() {
      marks.allowed = false;
      consentStore.clear();
      resets.run(current_account());
    },
    signOutRefused,
    refused,
    begin: leaving.arm,
    end() {
      notices.dispose();
      leaving.disarm();
      resets.run(current_account());
    },
  };
  const base: CoreShellOperations = {
    ...make_view_navigation(session),
    ...make_back_navigation(session),
    sign_out,
    load_view_data: make_view_data_loader(session),
    restart_polling: () => state.set(({ refresh }) => ({ refresh: refresh + 1 })),
    stop_account_access,
  };
  // Complete once every area that declares an operation has its factory in the table.
  session.operations = Object.assign(base, ...OPERATION_TABLE.map((factory) => factory(session))) as ShellOperations;
  return session;
}
