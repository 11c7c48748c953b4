import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { current_device, is_native_host, start_bridge } from "../native/bridge";
import { lifecycle_state, type LifecycleState } from "../native/lifecycle";
import { ACCOUNT_CLEARED_EVENT, SESSION_CLEARED_EVENT } from "../native/local_data";
import { SESSION_UNVERIFIED_EVENT } from "../native/native_fetch_adapter";
import { error_message } from "../native/request_error";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useSingleFlight } from "../ui/useSingleFlight";
import { BrandBlock } from "./BrandBlock";
import { LifecycleScreen } from "./LifecycleScreen";
import { choose_screen, SCREEN_TEXTS, type SessionScreenKind } from "./lifecycle_screens";
import { navigate } from "./path_router";
import { make_service_requests, type ServiceRequests } from "./service_requests";
import { ErrorBoundary } from "./ErrorBoundary";
import { invalidate_print_job } from "./print_job";
import { ShellFailure } from "./ShellFailure";
import { DeletionProgress } from "./root/DeletionProgress";
import { DeletionStatusScreen } from "./root/DeletionStatusScreen";
import { useDeletionReceipt } from "./root/useDeletionReceipt";
import { usePasswordReset } from "./root/usePasswordReset";
import { SignedInShell } from "./SignedInShell";

function is_ready_without_pending(state: LifecycleState): boolean {
  return (
    state.mode === "ready" && !state.deletionPending && state.cleanupPending !== true && state.restartRequired !== true
  );
}

function ensure_device_record(): Promise<void> | void {
  try {
    current_device();
  } catch {
    return start_bridge().then(() => {
      current_device();
    });
  }
}

/** Decides, before anything of an account is shown, whether the local security
 *  state allows the ordinary interface, and shows the lifecycle screens. */
export function AppRoot({ requests: given }: { requests?: ServiceRequests } = {}) {
  const native = is_native_host();
  const requests = useMemo(() => given ?? make_service_requests(), [given]);
  const [lifecycle, setLifecycle] = useState<LifecycleState | null>(null);
  const [ready, setReady] = useState(!native);
  const [lifecycleError, setLifecycleError] = useState("");
  const deletion = useDeletionReceipt(lifecycle, setLifecycle);
  const { setReceiptMode } = deletion;
  const [stopped, setStopped] = useState(false);
  const [sessionScreen, setSessionScreen] = useState<SessionScreenKind>("none");
  const recheckFlight = useSingleFlight();
  const [recheckError, setRecheckError] = useState("");
  const [shellGeneration, setShellGeneration] = useState(0);
  const sessionActive = useRef(false);

  const bumpShell = () => setShellGeneration((generation) => generation + 1);

  const refresh = useCallback(async () => {
    if (!is_native_host()) return;
    setLifecycleError("");
    try {
      const state = await lifecycle_state();
      if (is_ready_without_pending(state)) await ensure_device_record();
      setLifecycle(state);
      if (state.verificationPending === true) setSessionScreen("unverified");
      if (state.deletionPending) setReceiptMode(true);
      setReady(true);
    } catch (failure) {
      setLifecycleError(error_message(failure));
      setReady(false);
    }
  }, [setReceiptMode]);

  useEffect(() => {
    if (native) void refresh();
  }, [native, refresh]);

  // Account access stopped: by the native clean-up event or by the shell.
  const accountCleared = useCallback(() => {
    invalidate_print_job();
    setStopped(true);
    if (!is_native_host()) return;
    lifecycle_state().then(
      (state) => {
        setLifecycle(state);
        if (state.deletionPending) setReceiptMode(true);
      },
      (failure) => setLifecycleError(error_message(failure)),
    );
  }, [setReceiptMode]);

  useEffect(() => {
    const sessionCleared = () => {
      if (sessionActive.current) setSessionScreen("cleared");
    };
    const sessionUnverified = () => setSessionScreen("unverified");
    window.addEventListener(ACCOUNT_CLEARED_EVENT, accountCleared);
    window.addEventListener(SESSION_CLEARED_EVENT, sessionCleared);
    window.addEventListener(SESSION_UNVERIFIED_EVENT, sessionUnverified);
    return () => {
      window.removeEventListener(ACCOUNT_CLEARED_EVENT, accountCleared);
      window.removeEventListener(SESSION_CLEARED_EVENT, sessionCleared);
      window.removeEventListener(SESSION_UNVERIFIED_EVENT, sessionUnverified);
    };
  }, [accountCleared]);

  const recheckSession = () =>
    recheckFlight.run(true, async () => {
      setRecheckError("");
      try {
        await requests.service_request("/status");
        await refresh();
        bumpShell();
        setSessionScreen("none");
      } catch (failure) {
        setRecheckError(error_message(failure));
      }
    });

  const { resetInProgress, resetHooks } = usePasswordReset(requests, sessionActive, () => {
    setSessionScreen("none");
    navigate("/login", true);
    bumpShell();
  });

  const screen = choose_screen({
    lifecycle,
    ready,
    closedWithoutApplying: deletion.closedWithoutApplying,
    receiptMode: deletion.receiptMode,
    sessionScreen,
    smsResetInProgress: resetInProgress,
    stopped,
  });

  switch (screen) {
    case "cleanup":
      return (
        <LifecycleScreen {...SCREEN_TEXTS.cleanup} error={lifecycleError}>
          <button type="button" className="button" onClick={() => void refresh()}>
            重试本机清理
          </button>
        </LifecycleScreen>
      );
    case "closed-without-applying":
      return (
        <LifecycleScreen {...SCREEN_TEXTS["closed-without-applying"]} error={lifecycleError}>
          <button
            type="button"
            className="button"
            onClick={() => {
              void refresh();
              deletion.setClosedWithoutApplying(false);
              setReceiptMode(false);
              setStopped(false);
              bumpShell();
            }}
          >
            返回账号
          </button>
        </LifecycleScreen>
      );
    case "receipt":
      return (
        <DeletionStatusScreen
          onRefresh={() => void deletion.refreshReceipt()}
          pending={deletion.busy}
          error={deletion.receiptError}
          onResolve={deletion.receipt ? undefined : () => void deletion.resolveReceipt()}
        >
          {deletion.receipt ? (
            <DeletionProgress receipt={deletion.receipt} />
          ) : (
            <p role="status">正在核对注销处理情况；普通工作台已关闭。</p>
          )}
        </DeletionStatusScreen>
      );
    case "restart":
      return <LifecycleScreen {...SCREEN_TEXTS.restart} error={lifecycleError} />;
    case "session":
      return (
        <LifecycleScreen
          {...SCREEN_TEXTS[sessionScreen === "cleared" ? "session-cleared" : "session-unverified"]}
          error={lifecycleError}
        >
          <button
            type="button"
            className="button"
            disabled={recheckFlight.busy !== null}
            onClick={() => void recheckSession()}
          >
            {recheckFlight.busy !== null ? "正在核对…" : "重新核对登录状态"}
          </button>
          <ErrorAlert text={recheckError} />
        </LifecycleScreen>
      );
    case "stopped":
      return (
        <LifecycleScreen {...SCREEN_TEXTS.stopped} error={lifecycleError}>
          {lifecycleError ? (
            <button type="button" className="button" onClick={() => void refresh()}>
              重新读取本机安全状态
            </button>
          ) : (
            <button
              type="button"
              className="button"
              onClick={() => {
                setStopped(false);
                bumpShell();
              }}
            >
              登录其他账号
            </button>
          )}
        </LifecycleScreen>
      );
    case "recovery":
      return (
        <LifecycleScreen {...SCREEN_TEXTS.recovery} error={lifecycleError}>
          <button type="button" className="button" onClick={() => void refresh()}>
            重新读取本机安全状态
          </button>
        </LifecycleScreen>
      );
    case "shell":
      return (
        <ErrorBoundary
          key={shellGeneration}
          fallback={() => <ShellFailure requests={requests} onRestart={bumpShell} />}
        >
          <SignedInShell
            root={{
              requests,
              lifecycle,
              onSessionActive: (active) => {
                sessionActive.current = active;
              },
              onStopped: accountCleared,
              onReceipt: () => setReceiptMode(true),
              onDeletion: native ? deletion.onDeletion : undefined,
              reset: resetHooks,
            }}
          />
        </ErrorBoundary>
      );
    case "checking":
      return (
        <main className="lifecycle-receipt">
          <BrandBlock />
          {lifecycleError ? (
            <>
              <ErrorAlert text={lifecycleError} />
              <button type="button" className="button" onClick={() => void refresh()}>
                重新读取设备安全状态
              </button>
            </>
          ) : (
            <p role="status">正在核对设备安全状态…</p>
          )}
        </main>
      );
  }
}
