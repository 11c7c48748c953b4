import { useEffect } from "react";
import { ACCOUNT_CLEARED_EVENT, SESSION_CLEARED_EVENT } from "../../native/local_data";
import { SESSION_UNVERIFIED_EVENT } from "../../native/native_fetch_adapter";
import { SESSION_EXPIRED_EVENT } from "../../native/request_client";
import { error_message } from "../../native/request_error";
import { read_runtime_status } from "../store/replies";
import type { ShellSession } from "./session_types";

// The session's steps as hooks, in the order the shell runs them.

/** Removal: the session reported inactive, a password reset abandoned, requests refused, the
 *  page-leave guard removed and the per-account drops run. Used before every hook that sends, so
 *  that a strict-mode remount has re-armed the shell before they run again. */
export function useShellLifetime(session: ShellSession): void {
  useEffect(() => {
    session.marks.removed = false;
    session.begin();
    return () => {
      session.marks.removed = true;
      session.links.current.onSessionActive(false);
      session.links.current.reset.abandoned();
      session.end();
    };
  }, [session]);
}

/** Start: the runtime status, then the account when the service knows one; a failure of either
 *  becomes the page error. Until then the shell shows only that it is opening. */
export function useShellStart(session: ShellSession): void {
  useEffect(() => {
    let live = true;
    const { state, layered, reloadAccountIf } = session;
    (async () => {
      try {
        const status = read_runtime_status(await layered.shell_request("/status"));
        if (!live) return;
        state.set({ status });
        if (status.authenticated === true) await reloadAccountIf(() => live);
      } catch (failure) {
        if (live) state.set({ pageError: error_message(failure) });
      } finally {
        if (live) state.set({ opening: false });
      }
    })();
    return () => {
      live = false;
    };
  }, [session]);
}

/** The native session events and the service's session expiry. */
export function useSessionEvents(session: ShellSession): void {
  useEffect(() => {
    const { marks } = session;
    const stop = () => {
      marks.allowed = false;
    };
    const sessionCleared = () => session.sessionCleared();
    const accountCleared = () => session.accountCleared();
    const expired = () => session.expire();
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
  }, [session]);
}

/** On every change of the signed-in account: the root hears whether one is signed in, and the
 *  consent record is taken from the store and read anew. The records started over with the
 *  snapshot change itself. */
export function useAccountChange(session: ShellSession, accountId: string): void {
  useEffect(() => {
    const { links, state, consentStore, requests } = session;
    links.current.onSessionActive(accountId !== "");
    state.set({ consent: consentStore.read() });
    if (accountId !== "") requests.shell_request("/ai-consent").catch(() => undefined);
  }, [session, accountId]);
}
