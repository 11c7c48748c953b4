import { AppRoot } from "./AppRoot";
import { ErrorBoundary } from "./ErrorBoundary";
import { LifecycleScreen } from "./LifecycleScreen";

const TEXT_HEADING = "页面暂时无法显示";
const TEXT_BODY = "页面内容未能显示，账号和本机资料不受影响。请重新加载；如仍无法显示，请关闭并重新打开软件。";

/** The page's root: a render failure anywhere outside the shell's own boundaries (a lifecycle or
 *  receipt screen among them) shows a readable screen with a reload, never an empty page. */
export function PageRoot() {
  return (
    <ErrorBoundary
      fallback={() => (
        <LifecycleScreen heading={TEXT_HEADING} text={TEXT_BODY}>
          <button type="button" className="button" onClick={() => window.location.reload()}>
            重新加载
          </button>
        </LifecycleScreen>
      )}
    >
      <AppRoot />
    </ErrorBoundary>
  );
}
