import { useEffect, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { keep_unchanged } from "../shell";
import {
  balance_kind_label,
  entry_change_text,
  entry_state_label,
  ledger_time,
  movement_label,
  read_ledger_page,
  signed_amount,
  type LedgerEntry,
  type LedgerPage,
} from "./ledger_labels";

const REFRESH_MS = 5_000;

interface Props {
  request: RequestFunction;
  page: number;
  onPageChange: (page: number) => void;
  /** The task id of the entry the member opened, focused once it is shown. */
  focusId: string | null;
  onOpen: (taskId: string) => void;
}

function LedgerItem({ entry, onOpen }: { entry: LedgerEntry; onOpen: (taskId: string) => void }) {
  return (
    <article className="credit-item" id={"credit-" + entry.id} tabIndex={-1}>
      <div className="credit-summary">
        <div>
          <strong>{movement_label(entry.title)}</strong>
          <small>{ledger_time(entry.created)}</small>
          <span>{entry_state_label(entry.status)}</span>
        </div>
        <strong className="credit-change">{entry_change_text(entry)}</strong>
      </div>
      {entry.taskId ? (
        <button type="button" className="text-button" onClick={() => onOpen(entry.taskId as string)}>
          查看对应任务
        </button>
      ) : null}
      <details>
        <summary>查看积分明细</summary>
        {entry.details.map((detail) => (
          <div className="credit-detail" key={detail.id}>
            <div>
              {balance_kind_label(detail.kind)} · {movement_label(detail.reason)}
              <small>{ledger_time(detail.created)}</small>
            </div>
            <strong>{signed_amount(detail.delta)}</strong>
          </div>
        ))}
      </details>
    </article>
  );
}

/** "积分使用记录": one page of the ledger, read again every five seconds while shown. */
export function PointsLedger({ request, page, onPageChange, focusId, onOpen }: Props) {
  const [data, setData] = useState<LedgerPage | null>(null);
  const [error, setError] = useState("");
  const [reload, setReload] = useState(0);
  const focused = useRef(new Set<string>());
  const requestRef = useRef(request);
  requestRef.current = request;

  useEffect(() => {
    let live = true;
    setData(null);
    setError("");
    const read = () =>
      requestRef
        .current("/credit-history?page=" + page)
        .then(read_ledger_page)
        .then(
          (reply) => {
            if (!live) return;
            // An unchanged page keeps the one shown, so the five-second read renders nothing.
            setData((shown) => keep_unchanged(shown, reply));
            setError("");
          },
          (failure: unknown) => live && setError(error_message(failure)),
        );
    void read();
    const timer = window.setInterval(() => void read(), REFRESH_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [page, reload]);

  // Each focus id is focused once, as soon as its entry is on the page shown.
  useEffect(() => {
    if (!data || !focusId || focused.current.has(focusId)) return;
    const element = document.getElementById("credit-" + focusId);
    if (!element) return;
    focused.current.add(focusId);
    element.scrollIntoView?.({ block: "center" });
    element.focus({ preventScroll: true });
  }, [data, focusId]);

  return (
    <section className="panel credit-history">
      <h2>积分使用记录</h2>
      <p className="muted">每次任务显示一条记录。展开可核对预留、结算和退回过程。</p>
      {error ? (
        <div className="error" role="alert">
          {error}
          <button type="button" className="text-button" onClick={() => setReload((count) => count + 1)}>
            重新读取
          </button>
        </div>
      ) : null}
      {!data && !error ? <p role="status">正在读取积分记录…</p> : null}
      {data ? (
        <>
          <p>{"共 " + data.total + " 条记录"}</p>
          {data.items.length === 0 ? <p>还没有积分记录。</p> : null}
          {data.items.map((entry) => (
            <LedgerItem key={entry.id} entry={entry} onOpen={onOpen} />
          ))}
          {data.pages > 1 ? (
            <nav className="history-pages" aria-label="积分记录翻页">
              <button type="button" disabled={data.page <= 1} onClick={() => onPageChange(data.page - 1)}>
                上一页
              </button>
              <span>{"第 " + data.page + " / " + data.pages + " 页"}</span>
              <button type="button" disabled={data.page >= data.pages} onClick={() => onPageChange(data.page + 1)}>
                下一页
              </button>
            </nav>
          ) : null}
        </>
      ) : null}
    </section>
  );
}
