import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { SignInPage } from "../account/SignInPage";
import { login_device } from "../native/bridge";
import { is_companion_platform, is_companion_role_refused } from "../native/companion";
import { ACCOUNT_CLEARED_EVENT, SESSION_CLEARED_EVENT } from "../native/local_data";
import { invalidate_print_job, track_print_account } from "../results/print_snapshot";
import { SESSION_UNVERIFIED_EVENT } from "../native/native_fetch_adapter";
import { SESSION_EXPIRED_EVENT } from "../native/request_client";
import { error_message } from "../native/request_error";
import { ConsentStore } from "../privacy/consent_store";
import type { AiConsentRecord } from "../privacy/request_guards";
import { use_notice_holder } from "../ui/notices";
import type { AccountSnapshot, RuntimeStatus } from "./account_records";
import type { RootLinks } from "./AppRoot";
import { reads_tasks, use_data_polling } from "./data_polling";
import { path_router } from "./path_router";
import { ProfileArea } from "./ProfileArea";
import { is_first_use, use_profile_gate } from "./profile_gate";
import { RefusedRoleFrame } from "./RefusedRoleFrame";
import { route_gate, type TaskStub } from "./route_gate";
import { make_shell_requests } from "./shell_requests";
import type { RunOperation } from "./shell_services";
import { SnapshotSequence } from "./snapshot_sequence";
import { use_back_handling } from "./use_back_handling";
import { use_view_navigation } from "./use_view_navigation";
import { is_account_security_path, type ViewKey } from "./view_paths";
import { WorkspaceFrame } from "./WorkspaceFrame";

const TEXT_CONSENT_NOTICE = "请先阅读当前 AI 使用说明；已有资料与成果仍可使用。";
const TEXT_CONSENT_NOTICE_LONG = "请先阅读当前 AI 使用说明。";
const TEXT_GUIDED_CONSENT_NOTICE = "请先阅读并明确同意当前 AI 使用说明；已有成果仍可查看和导出。";
const TEXT_VIEW_LOAD_FAILED = "页面加载失败：";

function scroll_first_error_into_view() {
  requestAnimationFrame(() => {
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
    document.querySelector(".error")?.scrollIntoView({ block: "center", behavior: reduced ? "auto" : "smooth" });
  });
}

/** The account's session in the page: records, polling, request functions,
 *  the reaction to session events, sign-in while nobody is signed in, and
 *  sign-out. A fresh shell starts with no state. */
export function SignedInShell({ root }: { root: RootLinks }) {
  const { path, navigate } = path_router();
  const { notice, setNotice } = use_notice_holder();
  const [status, setStatus] = useState<RuntimeStatus | null>(null);
  const [opening, setOpening] = useState(true);
  const [snapshot, setSnapshot] = useState<AccountSnapshot | null>(null);
  const [tasks, setTasks] = useState<unknown>(null);
  const [learning, setLearning] = useState<unknown>(null);
  const [management, setManagement] = useState<unknown>(null);
  const [currentTask, setCurrentTask] = useState<TaskStub | null>(null);
  const [selectedModule, setSelectedModule] = useState<string | null>(null);
  const [selectedProfile, setSelectedProfile] = useState("");
  const [progressStale, setProgressStale] = useState(false);
  const [view, setView] = useState<ViewKey>("home");
  const [pageError, setPageError] = useState("");
  const [busy, setBusy] = useState(false);
  const [signingOut, setSigningOut] = useState(false);
  const [consent, setConsent] = useState<AiConsentRecord | undefined>(undefined);
  const [refresh, setRefresh] = useState(0);
  const [resetInProgress, setResetInProgress] = useState(false);

  // Session marks: never reset inside one shell; the root replaces the shell.
  const allowed = useRef(true);
  // Kept apart from the marks above: in a development build strict mode removes and mounts a new
  // component once straight away, and only a real removal may keep requests refused.
  const removed = useRef(false);
  const resetRef = useRef(false);
  const signOutFlight = useRef(false);
  const busyRef = useRef(false);
  const sequence = useRef(new SnapshotSequence());
  const accountIdRef = useRef("");

  const accountId = snapshot?.account.id ?? "";
  const role = snapshot?.account.role ?? "";
  accountIdRef.current = accountId;
  const companion = useMemo(() => is_companion_platform(), []);
  const refused = snapshot !== null && is_companion_role_refused(companion, role);

  const rootRef = useRef(root);
  rootRef.current = root;

  const stop_account_access = useCallback(() => {
    allowed.current = false;
    rootRef.current.onStopped();
  }, []);

  const [store] = useState(() => ConsentStore(() => accountIdRef.current, setConsent));
  const requests = useMemo(
    () =>
      make_shell_requests(root.requests, {
        allowed: () => allowed.current && !removed.current,
        store,
        onConsentNeeded: (long) => {
          store.invalidate();
          navigate("/account/security/ai");
          setNotice(long ? TEXT_CONSENT_NOTICE_LONG : TEXT_CONSENT_NOTICE, "info");
        },
        onGuidedConsentNeeded: () => {
          navigate("/account/security/ai");
          setNotice(TEXT_GUIDED_CONSENT_NOTICE, "info");
        },
        onAccountGone: stop_account_access,
      }),
    [root.requests, store, navigate, setNotice, stop_account_access],
  );
  const { shell_request } = requests;

  // Removal: report the session inactive, abandon a reset, refuse requests. Declared before every
  // effect that sends, so a strict-mode remount has re-armed the shell before they run again.
  useEffect(() => {
    removed.current = false;
    return () => {
      removed.current = true;
      rootRef.current.onSessionActive(false);
      rootRef.current.reset.abandoned();
    };
  }, []);

  const { gate, reload: reloadProfile, retry: retryProfile, storeLoaded } = use_profile_gate(
    shell_request,
    accountId,
    snapshot?.account.role,
  );
  const gateRef = useRef(gate);
  gateRef.current = gate;

  const dropSnapshot = useCallback(() => {
    sequence.current.drop();
    setSnapshot(null);
    track_print_account(null);
  }, []);

  /** GET /me; the reply is applied only when it is newer than the one shown. */
  const reload_account = useCallback(
    async (wanted: () => boolean = () => true) => {
      const ticket = sequence.current.issue();
      const reply = (await shell_request("/me")) as AccountSnapshot;
      if (!wanted() || !sequence.current.accept(ticket)) return reply;
      setSnapshot(reply);
      track_print_account(reply.account?.id);
      const loaded = gateRef.current;
      const profileId =
        loaded?.accountId === reply.account?.id && loaded.snapshot?.profileId
          ? loaded.snapshot.profileId
          : (reply.profiles?.[0]?.id ?? "");
      setSelectedProfile(profileId);
      return reply;
    },
    [shell_request],
  );

  // Start: the runtime status, then the account when the service knows one.
  useEffect(() => {
    let live = true;
    (async () => {
      try {
        const reply = (await shell_request("/status")) as RuntimeStatus;
        if (!live) return;
        setStatus(reply);
        if (reply?.authenticated === true) await reload_account(() => live);
      } catch (failure) {
        if (live) setPageError(error_message(failure));
      } finally {
        if (live) setOpening(false);
      }
    })();
    return () => {
      live = false;
    };
  }, [shell_request, reload_account]);

  // Per-account state starts over whenever the signed-in account changes.
  useEffect(() => {
    root.onSessionActive(accountId !== "");
    setConsent(store.read());
    setProgressStale(false);
    if (accountId !== "") shell_request("/ai-consent").catch(() => undefined);
  }, [accountId]);

  useEffect(() => {
    const stop = () => {
      allowed.current = false;
    };
    const accountCleared = () => {
      stop();
      store.clear();
    };
    const sessionCleared = () => {
      if (accountIdRef.current !== "") stop();
    };
    const expired = () => {
      dropSnapshot();
      setTasks(null);
      setLearning(null);
      setManagement(null);
      setCurrentTask(null);
      setSelectedModule(null);
      if (!resetRef.current) navigate("/login", true);
    };
    window.addEventListener(ACCOUNT_CLEARED_EVENT, accountCleared);
    window.addEventListener(SESSION_UNVERIFIED_EVENT, stop);
    window.addEventListener(SESSION_CLEARED_EVENT, sessionCleared);
    window.addEventListener(SESSION_EXPIRED_EVENT, expired);
    return () => {
      window.removeEventListener(ACCOUNT_CLEARED_EVENT, accountCleared);
      window.removeEventListener(SESSION_UNVERIFIED_EVENT, stop);
      window.removeEventListener(SESSION_CLEARED_EVENT, sessionCleared);
      window.removeEventListener(SESSION_EXPIRED_EVENT, expired);
    };
  }, [dropSnapshot, navigate, store]);

  // The route check, on every change of path, account or profile readiness.
  const name = snapshot?.account.name ?? "";
  const newTaskRoute = snapshot?.newTaskRoute;
  const profileReady = gate?.snapshot?.ready;
  useEffect(() => {
    if (!snapshot || refused) return;
    const outcome = route_gate({
      path,
      account: snapshot.account,
      newTaskRoute,
      modules: snapshot.modules ?? [],
      currentTask,
      selectedModule,
      profileLoad: gate && !gate.loading ? { accountId: gate.accountId, profile: gate.snapshot ?? null } : null,
    });
    if (outcome.navigate) navigate(outcome.navigate.path, true);
    if (outcome.notice) setNotice(outcome.notice.text, outcome.notice.kind);
    if (outcome.view) {
      setView(outcome.view);
      setPageError("");
    }
    if (outcome.selectModule !== undefined) setSelectedModule(outcome.selectModule);
    if (outcome.currentTask !== undefined) setCurrentTask(outcome.currentTask);
  }, [path, accountId, name, newTaskRoute, profileReady, gate?.loading, refused]);

  /** Loads the data a view needs; the first failure stops the rest. */
  const signedIn = snapshot !== null;
  const load_view_data = useCallback(
    async (key: ViewKey) => {
      if (!signedIn || refused) return;
      try {
        if (reads_tasks(role, key)) setTasks(await shell_request("/tasks"));
        if (key === "learn") setLearning(await shell_request("/learning"));
        if (key === "manage" || key === "teaching") {
          setManagement(await shell_request("/management"));
          if (role !== "agent") setLearning(await shell_request("/learning"));
        }
      } catch (failure) {
        setPageError(TEXT_VIEW_LOAD_FAILED + error_message(failure));
      }
    },
    [signedIn, refused, role, shell_request],
  );

  useEffect(() => {
    void load_view_data(view);
  }, [view, accountId, refused, load_view_data]);

  use_data_polling({
    request: shell_request,
    active: snapshot !== null && !refused,
    accountId,
    role,
    view,
    refresh,
    reloadAccount: reload_account,
    onTasks: setTasks,
    onLearning: setLearning,
    onProgressStale: setProgressStale,
  });

  const run_operation: RunOperation = useCallback(
    async (operation, success = "已保存", reload = true) => {
      busyRef.current = true;
      setBusy(true);
      setPageError("");
      setNotice("");
      try {
        const result = await operation();
        if (reload) await reload_account();
        if (success !== "") setNotice(success);
        return result;
      } catch (failure) {
        setPageError(failure instanceof Error ? failure.message : "操作失败");
        return undefined;
      } finally {
        busyRef.current = false;
        setBusy(false);
        scroll_first_error_into_view();
      }
    },
    [reload_account, setNotice],
  );

  /** Drops everything of the signed-out account and goes to the sign-in page. */
  const forget_account = useCallback(
    (replace: boolean) => {
      dropSnapshot();
      navigate("/login", replace);
      setSelectedModule(null);
      setTasks(null);
      setLearning(null);
      setManagement(null);
      setCurrentTask(null);
    },
    [dropSnapshot, navigate],
  );

  const sign_out = useCallback(async () => {
    if (signOutFlight.current || busyRef.current) return;
    signOutFlight.current = true;
    setSigningOut(true);
    try {
      await run_operation(
        async () => {
          invalidate_print_job();
        await shell_request("/logout", {});
          forget_account(false);
        },
        "",
        false,
      );
    } finally {
      signOutFlight.current = false;
      setSigningOut(false);
    }
  }, [run_operation, shell_request, forget_account]);

  const signOutRefused = useCallback(async () => {
    await run_operation(
      async () => {
        invalidate_print_job();
        await shell_request("/logout", {});
        forget_account(true);
      },
      "",
      false,
    );
  }, [run_operation, shell_request, forget_account]);

  const dropCurrentTask = useCallback(() => setCurrentTask(null), []);
  const navigation = use_view_navigation({
    path,
    accountId,
    navigate,
    contentMode: newTaskRoute === "prompt-r1",
    setView,
    dropCurrentTask,
    setPageError,
  });
  const back = use_back_handling({
    active: signedIn && !refused,
    path,
    navigate,
    // The direct-tool drafts register here once the tool form is built in; none is kept yet.
    flushDrafts: async () => undefined,
    dropCurrentTask,
    setPageError,
  });

  if (opening) return <main className="startup">正在打开工作台…</main>;

  if (!snapshot) {
    return (
      <>
        <SignInPage
          path={resetInProgress ? "/login-help" : path}
          navigate={navigate}
          request={shell_request}
          runtimeStatus={status}
          iosCompanion={companion}
          onLogin={async () => {
            await reload_account();
            navigate("/home");
          }}
          device={() => login_device().deviceId}
          resetSession={{
            started: () => {
              root.reset.started();
              resetRef.current = true;
              setResetInProgress(true);
              allowed.current = false;
            },
            confirm: root.reset.confirm,
            finish: root.reset.finish,
          }}
        />
        {pageError ? (
          <div className="connection-error" role="alert">
            {pageError}
            <button type="button" className="button secondary" onClick={() => window.location.reload()}>
              重新连接
            </button>
          </div>
        ) : null}
      </>
    );
  }

  if (refused) {
    return (
      <RefusedRoleFrame
        path={path}
        account={snapshot.account}
        pageError={pageError}
        busy={busy}
        onSecurity={() => navigate("/account/security")}
        onSignOut={() => void signOutRefused()}
      />
    );
  }

  const profileArea = (
    <ProfileArea gate={gate} onRetry={retryProfile} onSignOut={() => void sign_out()} />
  );

  if (role === "member" && !is_account_security_path(path) && (gate?.loading || gate?.error || is_first_use(gate, name))) {
    return <main className="corvala-shell business-profile-onboarding">{profileArea}</main>;
  }

  return (
    <WorkspaceFrame
      view={view}
      path={path}
      selectedModule={selectedModule}
      goToView={navigation.go_to_view}
      leaveQuestion={back.question}
      profileBackPath={
        navigation.profileReturnPath.startsWith("/prompt-r1") && !is_first_use(gate, name)
          ? navigation.profileReturnPath
          : null
      }
      pageError={pageError}
      onCloseError={() => setPageError("")}
      onReloadView={() => {
        setPageError("");
        void load_view_data(view);
      }}
      notice={notice}
      onCloseNotice={() => setNotice("")}
      busy={busy}
      signingOut={signingOut}
      onSignOut={() => void sign_out()}
      profileArea={role === "member" ? profileArea : null}
      services={{
        status,
        snapshot,
        requests,
        run_operation,
        reload_account,
        load_view_data,
        sign_out,
        navigate,
        setNotice,
        tasks,
        learning,
        management,
        currentTask,
        selectedProfile,
        consent,
        consentPaused: store.isPaused,
        progressStale,
        profileGate: gate,
        reloadProfile,
        storeLoadedProfile: storeLoaded,
        restartPolling: () => setRefresh((count) => count + 1),
      }}
    />
  );
}
