import { is_companion_platform, is_companion_role_refused } from "../../native/companion";
import { ConsentStore } from "../../privacy/consent_store";
import { notice_holder } from "../../ui/notices";
import { single_flight } from "../../ui/single_flight";
import type { AccountSnapshot } from "../account_records";
import { shell_operation_factories } from "../areas";
import type { RootLinks } from "../root/root_links";
import { make_back_navigation } from "../navigation/back_navigation";
import { make_view_navigation } from "../navigation/view_navigation";
import { make_run_operation } from "../operations/run_operation";
import { navigate as navigate_to } from "../path_router";
import { invalidate_print_job, track_print_account } from "../print_job";
import { make_profile_gate } from "../profile_gate";
import { make_shell_requests } from "../shell_requests";
import { SnapshotSequence } from "../snapshot_sequence";
import { create_external_store } from "../store/external_store";
import { changed_fields, keep_unchanged } from "../store/keep_unchanged";
import type { CoreShellOperations, ShellOperations } from "../store/operations";
import { read_account_snapshot } from "../store/replies";
import { ReplyDropped, scope_requests } from "../store/scoped_requests";
import type { AccountDeparture, Navigate } from "../store/shell_core";
import { account_id_of, FRESH_RECORDS, initial_shell_state, type AccountRecords } from "../store/shell_state";
import { STEP_ORDER } from "../store/step_order";
import { account_reset_registry, leave_guard, step_registry } from "../store/steps";
import { make_view_data_loader } from "../view_data/load_view_data";
import type { SessionMarks, ShellSession } from "./session_types";
import { is_unconfirmed_sign_out } from "./unconfirmed_sign_out";

const TEXT_CONSENT_NOTICE = "请先阅读当前 AI 使用说明；已有资料与成果仍可使用。";
const TEXT_CONSENT_NOTICE_LONG = "请先阅读当前 AI 使用说明。";
const TEXT_GUIDED_CONSENT_NOTICE = "请先阅读并明确同意当前 AI 使用说明；已有成果仍可查看和导出。";
const AI_CONSENT_PATH = "/account/security/ai";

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
  // From the moment the sign-out's POST /logout is sent until its answer, how the account leaves: a
  // session end heard then is the sign-out's own (the native core ends the session before it asks
  // the service), not a lost session, and the account leaves as the sign-out says.
  let logging_out: AccountDeparture | null = null;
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
  const applySnapshot = (snapshot: AccountSnapshot | null, departure: AccountDeparture = "gone") => {
    const previous = current_account();
    const next = snapshot?.account.id ?? "";
    state.set(({ snapshot: shown, records }) => ({
      snapshot: keep_unchanged(shown, snapshot),
      records: previous === next ? records : FRESH_RECORDS,
    }));
    track_print_account(snapshot?.account.id ?? null);
    if (previous === next) return;
    // A notice speaks to the account it was shown to.
    setNotice("");
    resets.run(previous, departure);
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

  const dropAccount = (departure: AccountDeparture = "gone") => {
    sequence.drop();
    applySnapshot(null, departure);
  };
  const forgetAccount = (replace: boolean, departure: AccountDeparture = "gone") => {
    dropAccount(departure);
    navigate("/login", { replace });
  };

  const runOperation = make_run_operation(state, setNotice, reloadAccount);
  const refused = () => {
    const snapshot = state.get().snapshot;
    return snapshot !== null && is_companion_role_refused(companion, snapshot.account.role);
  };

  /** POST /logout; resolves to the warning to show once signed out, "" when the service confirmed
   *  the end. Its answer is dropped like any other once the shell or the account is no longer the
   *  one that asked, save the native core's unconfirmed sign-out: that 401 is what dropped the
   *  account (the session expiry ran first), and the member has to learn why and that the service
   *  may still hold the session. */
  const sendLogout = async (): Promise<string> => {
    const asker = current_account();
    try {
      await layered.shell_request("/logout", {});
    } catch (failure) {
      if (is_unconfirmed_sign_out(failure) && !marks.removed) return failure.message;
      throw owns(asker) ? failure : new ReplyDropped();
    }
    if (!owns(asker)) throw new ReplyDropped();
    return "";
  };

  /** Ends the session on the service and drops the account, telling the per-account drops how it
   *  left; `replace` replaces the entry. */
  const logOut = async (replace: boolean, departure: AccountDeparture) => {
    invalidate_print_job();
    // The native core forgets the login state before it asks the service: the root hears of no
    // active account until the sign-out fails with the account still signed in.
    logging_out = departure;
    links.current.onSessionActive(false);
    const logout = sendLogout();
    // Calls made from here on wait until the account is forgotten or kept (the shell's request layers).
    let settle: (signedOut: boolean) => void = () => undefined;
    logout_on_its_way = new Promise<boolean>((resolve) => (settle = resolve));
    let signedOut = false;
    try {
      const warning = await logout;
      forgetAccount(replace, departure);
      signedOut = true;
      if (warning !== "") setNotice(warning, "warning");
    } finally {
      logging_out = null;
      logout_on_its_way = null;
      settle(signedOut);
      if (!signedOut && !marks.removed) links.current.onSessionActive(current_account() !== "");
    }
  };

  const signOutFlight = single_flight();
  const sign_out = async () => {
    if (signOutFlight.running() || state.get().busy) return;
    await signOutFlight.run(async () => {
      state.set({ signingOut: true });
      try {
        await runOperation(
          async () => {
            await steps.run("before-sign-out");
            await logOut(false, "signed-out");
          },
          "",
          false,
        );
      } finally {
        state.set({ signingOut: false });
      }
    });
  };

  const signOutRefused = async () => {
    await runOperation(() => logOut(true, "gone"), "", false);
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
      dropAccount(logging_out ?? "gone");
      if (!marks.resetStarted) navigate("/login", { replace: true });
    },
    sessionCleared() {
      if (current_account() !== "" && logging_out === null) marks.allowed = false;
    },
    accountCleared() {
      marks.allowed = false;
      consentStore.clear();
      resets.run(current_account(), "gone");
    },
    signOutRefused,
    refused,
    begin: leaving.arm,
    end() {
      notices.dispose();
      leaving.disarm();
      resets.run(current_account(), "gone");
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
  // Complete once every area that declares an operation has registered its factory.
  const added = shell_operation_factories().map((factory) => factory(session));
  session.operations = Object.assign(base, ...added) as ShellOperations;
  return session;
}
