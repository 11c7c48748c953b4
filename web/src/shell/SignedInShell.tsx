import { useEffect, useRef, useState } from "react";
import { is_companion_platform } from "../native/companion";
import { login_device } from "../native/bridge";
import { NoticeToast } from "../ui/notices";
import { registered_views } from "./areas";
import { useBackHandling } from "./navigation/useBackHandling";
import { useProfileReturnPath } from "./navigation/useProfileReturnPath";
import { useRouteCheck } from "./navigation/useRouteCheck";
import { OnboardingFrame } from "./OnboardingFrame";
import { ProfileArea } from "./ProfileArea";
import { is_first_use, useProfileGateLoader } from "./profile_gate";
import { RefusedRoleFrame } from "./RefusedRoleFrame";
import type { RootLinks } from "./root/root_links";
import { create_shell_session } from "./session/shell_session";
import type { ShellSession } from "./session/session_types";
import { useAccountChange, useSessionEvents, useShellLifetime, useShellStart } from "./session/useShellSession";
import { usePath, useShellState } from "./store";
import { ShellContext } from "./store/shell_core";
import { account_id_of } from "./store/shell_state";
import { useDataPolling } from "./view_data/useDataPolling";
import { is_account_security_path } from "./view_paths";
import { WorkspaceFrame } from "./WorkspaceFrame";

/** The account's session in the page: records, polling, request functions, the reaction to
 *  session events, sign-in while nobody is signed in, and sign-out. A fresh shell starts with no
 *  state; its state lives in the shell's store, which views read through `./store`. */
export function SignedInShell({ root }: { root: RootLinks }) {
  const links = useRef(root);
  useEffect(() => {
    links.current = root;
  });
  const [session] = useState(() => create_shell_session(links));
  return (
    <ShellContext.Provider value={session}>
      <ShellSteps session={session} />
    </ShellContext.Provider>
  );
}

/** The shell's steps, in the order they run, then the frame they lead to. */
function ShellSteps({ session }: { session: ShellSession }) {
  const path = usePath();
  const accountId = useShellState(account_id_of);
  const role = useShellState((state) => state.snapshot?.account.role);
  const refused = accountId !== "" && session.refused();

  // 1. Lifetime first, so a strict-mode remount re-arms the shell before anything sends.
  useShellLifetime(session);
  // 2. Start: runtime status, then the account.
  useShellStart(session);
  // 3. Per account: the root hears of the session, the consent record is read anew.
  useAccountChange(session, accountId);
  // 4. Native session events and expiry.
  useSessionEvents(session);
  // 5. The member's business profile gate.
  useProfileGateLoader(session.profile, accountId, role);
  // 6. The route check; then the view's data, loaded on each change of view, account or refusal.
  useRouteCheck(session, refused);
  const view = useShellState((state) => state.view);
  useEffect(() => {
    void session.operations.load_view_data(view);
  }, [session, view, accountId, refused]);
  // 7. Polling, and the back key.
  useDataPolling(session);
  useBackHandling(session.operations, accountId !== "" && !refused, path);
  useProfileReturnPath(session, path);

  return <ShellFrame session={session} path={path} refused={refused} />;
}

/** What the shell shows: opening, the sign-in page, the refused-role frame, the member's
 *  onboarding frame, or the workspace. */
function ShellFrame({ session, path, refused }: { session: ShellSession; path: string; refused: boolean }) {
  const opening = useShellState((state) => state.opening);
  const snapshot = useShellState((state) => state.snapshot);
  const status = useShellState((state) => state.status);
  const pageError = useShellState((state) => state.pageError);
  const notice = useShellState((state) => state.notice);
  const busy = useShellState((state) => state.busy);
  const gate = useShellState((state) => state.profileGate);
  const resetInProgress = useShellState((state) => state.resetInProgress);
  const profileReturnPath = useShellState((state) => state.profileReturnPath);
  const [companion] = useState(is_companion_platform);
  const { navigate, operations } = session;
  const { SignInPage } = registered_views();

  if (opening) return <main className="startup">正在打开工作台…</main>;

  if (!snapshot) {
    // The shell's one notice shows here too: after a sign-out the service could not confirm, it says why.
    return (
      <>
        <NoticeToast notice={notice} onClose={() => session.setNotice("")} />
        <SignInPage
          path={resetInProgress ? "/login-help" : path}
          navigate={(to, replace) => navigate(to, { replace })}
          request={session.requests.shell_request}
          runtimeStatus={status}
          iosCompanion={companion}
          onLogin={async () => {
            await session.reloadAccount();
            navigate("/home");
          }}
          device={() => login_device().deviceId}
          resetSession={{
            started: () => {
              session.links.current.reset.started();
              session.marks.resetStarted = true;
              session.marks.allowed = false;
              session.state.set({ resetInProgress: true });
            },
            confirm: session.links.current.reset.confirm,
            finish: session.links.current.reset.finish,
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
        onSignOut={() => void session.signOutRefused()}
      />
    );
  }

  const name = snapshot.account.name ?? "";
  const member = snapshot.account.role === "member";
  const profileArea = (
    <ProfileArea gate={gate} onRetry={session.profile.retry} onSignOut={() => void operations.sign_out()} />
  );

  if (member && !is_account_security_path(path) && (gate?.loading || gate?.error || is_first_use(gate, name))) {
    return <OnboardingFrame profileArea={profileArea} />;
  }

  return (
    <WorkspaceFrame
      path={path}
      profileBackPath={
        profileReturnPath.startsWith("/prompt-r1") && !is_first_use(gate, name) ? profileReturnPath : null
      }
      profileArea={member ? profileArea : null}
    />
  );
}
