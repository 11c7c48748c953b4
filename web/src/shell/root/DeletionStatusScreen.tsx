import type { ReactNode } from "react";
import { ErrorAlert } from "../../ui/ErrorAlert";

interface Props {
  children: ReactNode;
  onRefresh: () => void;
  pending: boolean;
  error: string;
  onResolve?: () => void;
}

/** The page shown once a deletion is accepted or in doubt: it can only read the
 *  status or check what became of an unknown request. */
export function DeletionStatusScreen({ children, onRefresh, pending, error, onResolve }: Props) {
  return (
    <main className="lifecycle-receipt corvala-shell">
      <section className="panel">
        <small className="eyebrow">共同账号</small>
        <h1>注销处理状态</h1>
        <p>此页面仅用于查询注销处理情况，不能恢复账号访问。</p>
        {children}
        <ErrorAlert text={error} />
        <button type="button" className="button secondary" disabled={pending} onClick={onRefresh}>
          {pending ? "正在读取状态…" : "刷新注销状态"}
        </button>
        {onResolve ? (
          <>
            <p>核对只确认原申请是否生效；已受理的注销不能撤销。</p>
            <button type="button" className="button secondary" disabled={pending} onClick={onResolve}>
              核对原申请结果
            </button>
          </>
        ) : null}
      </section>
    </main>
  );
}
