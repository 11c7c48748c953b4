import { Component, type ReactNode } from "react";

interface Props {
  /** What shows instead of the children after a render failure; `retry` renders them anew. */
  fallback: (retry: () => void) => ReactNode;
  children: ReactNode;
  /** A failure belongs to this value (a view's address, say), or to every value of this list:
   *  when it changes, the children render anew. */
  resetKey?: unknown;
}

interface State {
  failed: boolean;
  resetKey: unknown;
}

function same_key(next: unknown, kept: unknown): boolean {
  if (!Array.isArray(next) || !Array.isArray(kept)) return Object.is(next, kept);
  return next.length === kept.length && next.every((value, index) => Object.is(value, kept[index]));
}

/** Keeps a render failure inside its part of the page: the rest stays usable. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  // Resetting state rather than remounting: children that did not fail keep theirs.
  static getDerivedStateFromProps(props: Props, state: State): Partial<State> | null {
    return same_key(props.resetKey, state.resetKey) ? null : { failed: false, resetKey: props.resetKey };
  }

  private retry = () => this.setState({ failed: false });

  render() {
    return this.state.failed ? this.props.fallback(this.retry) : this.props.children;
  }
}

interface FailureProps {
  text: string;
  retryLabel: string;
  onRetry: () => void;
  onSignOut: () => void;
  signOutBusy?: boolean;
}

/** The failure strip of a boundary, with the ways on. */
export function RenderFailure({ text, retryLabel, onRetry, onSignOut, signOutBusy = false }: FailureProps) {
  return (
    <div className="error" role="alert">
      <span>{text}</span>
      <div className="error-actions">
        <button type="button" className="text-button" onClick={onRetry}>
          {retryLabel}
        </button>
        <button type="button" className="text-button" disabled={signOutBusy} onClick={onSignOut}>
          退出登录
        </button>
      </div>
    </div>
  );
}

const TEXT_PANEL_FAILED = "这部分内容暂时无法显示，页面其他部分仍可使用。";

interface PanelProps {
  /** The panel's heading, kept over its failure so that the strip says which part failed. */
  heading?: string;
  /** The values the panel reads (fields of the account snapshot, say): a failure belongs to them,
   *  and once one of them changes (the next poll brought it sound) the panel renders anew. */
  reads?: readonly unknown[];
  children: ReactNode;
}

/** One panel of a view made of independent panels: a render failure (a malformed field, say)
 *  costs this panel only. Its strip is not an `error`: an operation's failure scrolls to the first
 *  of those, and a panel that failed before has nothing to do with it. */
export function PanelBoundary({ heading, reads, children }: PanelProps) {
  return (
    <ErrorBoundary
      resetKey={reads}
      fallback={(retry) => {
        const strip = (
          <div className="panel-failure" role="alert">
            <span>{TEXT_PANEL_FAILED}</span>
            <div className="error-actions">
              <button type="button" className="text-button" onClick={retry}>
                重新显示
              </button>
            </div>
          </div>
        );
        return heading === undefined ? (
          strip
        ) : (
          <section className="panel">
            <h2>{heading}</h2>
            {strip}
          </section>
        );
      }}
    >
      {children}
    </ErrorBoundary>
  );
}
