import { ErrorAlert } from "../ui/ErrorAlert";
import { registered_views } from "./areas";
import type { ProfileGateState } from "./store/shell_state";

interface Props {
  gate: ProfileGateState | null;
  onRetry: () => void;
  onSignOut: () => void;
}

/** The member's business profile area: loading, the read failure, or the editor. */
export function ProfileArea({ gate, onRetry, onSignOut }: Props) {
  if (!gate || gate.loading) {
    return (
      <section className="panel">
        <p role="status">正在读取经营资料…</p>
      </section>
    );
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
  return (
    <ProfileEditor
      key={gate.accountId + "#" + String(gate.snapshot.version)}
      snapshot={gate.snapshot}
      onSignOut={onSignOut}
    />
  );
}
