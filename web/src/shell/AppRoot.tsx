import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { BrandBlock } from "../account/BrandBlock";
import { DeletionProgress } from "../account/DeletionProgress";
import type { DeletionReceipt } from "../account/deletion_receipt";
import { DeletionStatusScreen } from "../account/DeletionStatusScreen";
import { current_device, is_native_host, start_bridge } from "../native/bridge";
import {
  deletion_status,
  lifecycle_state,
  request_deletion,
  resolve_unknown_outcome,
  type LifecycleState,
} from "../native/lifecycle";
import { ACCOUNT_CLEARED_EVENT, SESSION_CLEARED_EVENT } from "../native/local_data";
import { invalidate_print_job } from "../results/print_snapshot";
import { SESSION_UNVERIFIED_EVENT } from "../native/native_fetch_adapter";
import { error_message, is_outcome_unknown } from "../native/request_error";
import { ErrorAlert } from "../ui/ErrorAlert";
import { LifecycleScreen } from "./LifecycleScreen";
import { choose_screen, SCREEN_TEXTS, type SessionScreenKind } from "./lifecycle_screens";
import { navigate } from "./path_router";
import { make_service_requests, type ServiceRequests } from "./service_requests";
import { SignedInShell } from "./SignedInShell";

const TEXT_NO_QUERY_CREDENTIAL = "当前设备没有安全保存的注销查询凭据，请在提交申请的Selvane客户端查看。";
const TEXT_NO_RECEIPT = "当前设备尚未查到注销回执。若申请结果未知，请稍后再查询，不要重复提交。";
const TEXT_KIND_MISMATCH = "收到的申请类型不匹配，请重新核对。";
const TEXT_SIGNED_IN = "请先退出登录后找回密码。";
const TEXT_NO_RESET = "没有待核对的密码重置。";
const TEXT_RESET_CLOSED = "原恢复页面已关闭，请重新核对登录状态。";
const TEXT_SIGN_OUT_UNCONFIRMED = "原登录状态清理尚未确认，请重试核对。";

/** The hooks a password reset by SMS uses to end with a clean sign-in. */
export interface RootResetHooks {
  started: () => void;
  confirm: () => Promise<void>;
  finish: () => void;
  abandoned: () => void;
}

/** What the application root gives the signed-in shell. */
export interface RootLinks {
  requests: ServiceRequests;
  lifecycle: LifecycleState | null;
  onSessionActive: (active: boolean) => void;
  onStopped: () => void;
  onReceipt: () => void;
  onDeletion?: (currentPassword: string) => Promise<unknown>;
  reset: RootResetHooks;
}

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
  const [receiptMode, setReceiptMode] = useState(false);
  const [receipt, setReceipt] = useState<DeletionReceipt | null>(null);
  const [receiptBusy, setReceiptBusy] = useState(false);
  const [receiptError, setReceiptError] = useState("");
  const [closedWithoutApplying, setClosedWithoutApplying] = useState(false);
  const [stopped, setStopped] = useState(false);
  const [sessionScreen, setSessionScreen] = useState<SessionScreenKind>("none");
  const [recheckBusy, setRecheckBusy] = useState(false);
  const [recheckError, setRecheckError] = useState("");
  const [resetInProgress, setResetInProgress] = useState(false);
  const [shellGeneration, setShellGeneration] = useState(0);
  const sessionActive = useRef(false);
  const receiptFlight = useRef(false);
  const recheckFlight = useRef(false);
  const reset = useRef({ inProgress: false, confirmed: false, generation: 0 });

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
  }, []);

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
  }, []);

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

  const recheckSession = async () => {
    if (recheckFlight.current) return;
    recheckFlight.current = true;
    setRecheckBusy(true);
    setRecheckError("");
    try {
      await requests.service_request("/status");
      await refresh();
      bumpShell();
      setSessionScreen("none");
    } catch (failure) {
      setRecheckError(error_message(failure));
    } finally {
      recheckFlight.current = false;
      setRecheckBusy(false);
    }
  };

  const receiptOperation = useCallback(async (operation: () => Promise<void>) => {
    if (receiptFlight.current) return;
    receiptFlight.current = true;
    setReceiptBusy(true);
    setReceiptError("");
    try {
      await operation();
    } catch (failure) {
      setReceiptError(error_message(failure));
    } finally {
      receiptFlight.current = false;
      setReceiptBusy(false);
    }
  }, []);

  const refreshReceipt = useCallback(
    () =>
      receiptOperation(async () => {
        if (!is_native_host()) throw new Error(TEXT_NO_QUERY_CREDENTIAL);
        const answer = (await deletion_status()) as DeletionReceipt | null;
        setReceipt(answer ?? null);
        if (!answer) setReceiptError(TEXT_NO_RECEIPT);
      }),
    [receiptOperation],
  );

  const resolveReceipt = () =>
    receiptOperation(async () => {
      const answer = (await resolve_unknown_outcome("account-deletion")) as {
        state?: unknown;
        kind?: unknown;
        deletion?: DeletionReceipt;
      } | null;
      if (answer?.state === "closed-without-applying") {
        setClosedWithoutApplying(true);
        setReceipt(null);
      } else if (answer?.kind === "account-deletion") {
        setReceipt(answer.deletion ?? null);
      } else {
        throw new Error(TEXT_KIND_MISMATCH);
      }
    });

  // The receipt is read by itself on entering receipt mode and again when a
  // pending local clean-up has ended.
  const cleanupPending = lifecycle?.cleanupPending === true;
  useEffect(() => {
    if (receiptMode && !cleanupPending) void refreshReceipt();
  }, [receiptMode, cleanupPending, refreshReceipt]);

  const onDeletion = async (currentPassword: string) => {
    try {
      const answer = (await request_deletion({ currentPassword, confirmed: true })) as DeletionReceipt;
      setReceipt(answer);
      setReceiptMode(true);
      return answer;
    } catch (failure) {
      const text = error_message(failure);
      if (is_outcome_unknown(failure) || (failure as { deletionConfirmed?: unknown }).deletionConfirmed === true) {
        setReceiptError(text);
        setReceiptMode(true);
      } else {
        try {
          const state = await lifecycle_state();
          setLifecycle(state);
          if (state.deletionPending) {
            setReceiptError(text);
            setReceiptMode(true);
          }
        } catch {
          // The first error is what the user needs to see.
        }
      }
      throw failure;
    }
  };

  const resetHooks: RootResetHooks = {
    started: () => {
      if (sessionActive.current) throw new Error(TEXT_SIGNED_IN);
      reset.current.inProgress = true;
      reset.current.confirmed = false;
      setResetInProgress(true);
    },
    confirm: async () => {
      if (!reset.current.inProgress) throw new Error(TEXT_NO_RESET);
      const generation = reset.current.generation;
      const reply = (await requests.service_request("/status")) as { authenticated?: unknown } | null;
      if (generation !== reset.current.generation || !reset.current.inProgress) throw new Error(TEXT_RESET_CLOSED);
      if (reply?.authenticated !== false) throw new Error(TEXT_SIGN_OUT_UNCONFIRMED);
      reset.current.confirmed = true;
    },
    finish: () => {
      if (!reset.current.inProgress || !reset.current.confirmed) return;
      reset.current.inProgress = false;
      reset.current.confirmed = false;
      setResetInProgress(false);
      setSessionScreen("none");
      navigate("/login", true);
      bumpShell();
    },
    abandoned: () => {
      reset.current.generation += 1;
      reset.current.inProgress = false;
      reset.current.confirmed = false;
      setResetInProgress(false);
    },
  };

  const screen = choose_screen({
    lifecycle,
    ready,
    closedWithoutApplying,
    receiptMode,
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
              setClosedWithoutApplying(false);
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
          onRefresh={() => void refreshReceipt()}
          pending={receiptBusy}
          error={receiptError}
          onResolve={receipt ? undefined : () => void resolveReceipt()}
        >
          {receipt ? <DeletionProgress receipt={receipt} /> : <p role="status">正在核对注销处理情况；普通工作台已关闭。</p>}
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
          <button type="button" className="button" disabled={recheckBusy} onClick={() => void recheckSession()}>
            {recheckBusy ? "正在核对…" : "重新核对登录状态"}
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
        <SignedInShell
          key={shellGeneration}
          root={{
            requests,
            lifecycle,
            onSessionActive: (active) => {
              sessionActive.current = active;
            },
            onStopped: accountCleared,
            onReceipt: () => setReceiptMode(true),
            onDeletion: native ? onDeletion : undefined,
            reset: resetHooks,
          }}
        />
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
