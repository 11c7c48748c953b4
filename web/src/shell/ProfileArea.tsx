import { ErrorAlert } from "../ui/ErrorAlert";
import { registered_views } from "./areas";
import { ErrorBoundary, RenderFailure } from "./ErrorBoundary";
import { ProfileLoading } from "./ViewLoading";
import type { ProfileGateState } from "./store/shell_state";

interface Props {
  gate: ProfileGateState | null;
  onRetry: () => void;
  onSignOut: () => void;
}

const TEXT_EDITOR_FAILED = "经营资料暂时无法显示，请重新加载。";

/** The member's business profile area: loading, the read failure, or the editor (inside its own
 *  error boundary, which a failed load of the editor's code reaches too). */
export function ProfileArea({ gate, onRetry, onSignOut }: Props) {
  if (!gate || gate.loading) {
    return <ProfileLoading />;
  }
  if (gate.error !== undefined || !gate.snapshot) {
    return (
      <section className="panel">
        <h2>经营资料暂时无法读取</h2>
        <ErrorAlert text={gate.error || "请重新读取账号资料。"} />
        <button type="button" className="button" onClick={onRetry}>
          重新读取经营资料
        </button>
        <button type="button" className="text-button" onClick={onSignOut}>
          退出登录
        </button>
      </section>
    );
  }
  const { ProfileEditor } = registered_views();
  // A new account or a new stored version starts the editor afresh from the snapshot.
  const key = gate.accountId + "#" + String(gate.snapshot.version);
  return (
    <ErrorBoundary
      resetKey={key}
      fallback={(retry) => (
        <RenderFailure text={TEXT_EDITOR_FAILED} retryLabel="重新加载" onRetry={retry} onSignOut={onSignOut} />
      )}
    >
      <ProfileEditor key={key} snapshot={gate.snapshot} onSignOut={onSignOut} />
    </ErrorBoundary>
  );
}
