import { useEffect, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import {
  allocation_body,
  format_stock_amount,
  format_stock_time,
  first_viewed_agent,
  fresh_allocation_form,
  is_stock_staff,
  read_batch_detail,
  read_revealed_code,
  read_stock_page,
  read_stored_allocation,
  stock_path,
  store_allocation,
  type AllocationForm,
  type BatchDetail,
  type StockPage,
} from "./agent_stock";
import { StockAllocation, type StockAgent } from "./StockAllocation";
import { StockBatchDetail, type RevealedCode } from "./StockBatchDetail";
import { useStockAction } from "./useStockAction";
import { started_answer, take_started_read, type StartedStockRead } from "./useStartedStockRead";
import { DataTable } from "../ui/DataTable";

const REVEAL_MS = 60_000;
const BATCH_COLUMNS = ["批次单号", "代理", "分配类型", "采购金额", "数量 / 已兑换", "分配时间", "操作"];

interface StockAccount extends StockAgent {
  role: string;
}

/** The agents' code stock: staff allocate batches and set trial quotas; agents open their
 *  batches and reveal an unredeemed code for a customer. */
export function AgentStockPanel({
  account,
  accounts,
  request,
  onChanged,
  startedRead = null,
}: {
  account: { id: string; role: string };
  accounts: readonly StockAccount[];
  request: RequestFunction;
  onChanged: () => Promise<void>;
  /** The first read, when the page began it before the panel could mount. */
  startedRead?: StartedStockRead | null;
}) {
  const staff = is_stock_staff(account.role);
  const agents = accounts.filter((candidate) => candidate.role === "agent");
  const action = useStockAction();
  const { busy, run, setError, setStatus } = action;

  const [form, setForm] = useState<AllocationForm>(() => read_stored_allocation(account.id));
  const [viewed, setViewed] = useState(() => first_viewed_agent(account));
  const [page, setPage] = useState(1);
  const [counter, setCounter] = useState(0);
  // A read the page began that has already come is shown in the first render; one that does not
  // read as a stock page is taken over by the read below, which says so.
  const [list, setList] = useState<StockPage | null>(() => {
    try {
      const answer = started_answer(startedRead, stock_path(viewed, 1));
      return answer === undefined ? null : read_stock_page(answer);
    } catch {
      return null;
    }
  });
  const shownFromStart = useRef(list !== null);
  const [detail, setDetail] = useState<BatchDetail | null>(null);
  const [revealed, setRevealed] = useState<RevealedCode | null>(null);
  const [reviewing, setReviewing] = useState(false);
  const [quota, setQuota] = useState(() => (list?.trial ? String(list.trial.quota) : ""));
  const [lookup, setLookup] = useState("");
  const lastQuota = useRef<{ signature: string; reference: string } | null>(null);

  // Written on every change, and at once: the record exists for every account that opens the panel.
  useEffect(() => store_allocation(account.id, form), [account.id, form]);
  // The latest request function is used, but a new one alone starts no read.
  const requestRef = useRef(request);
  const startedRef = useRef(startedRead);
  useEffect(() => {
    requestRef.current = request;
    startedRef.current = startedRead;
  });

  useEffect(() => {
    const path = stock_path(viewed, page);
    const started = take_started_read(startedRef.current, path);
    if (shownFromStart.current) {
      shownFromStart.current = false;
      return;
    }
    let live = true;
    setList(null);
    setDetail(null);
    setRevealed(null);
    (started ?? requestRef.current(path)).then(
      (reply: unknown) => {
        if (!live) return;
        try {
          const stock = read_stock_page(reply);
          setList(stock);
          setQuota(stock.trial ? String(stock.trial.quota) : "");
        } catch (failure) {
          setError(error_message(failure));
        }
      },
      (failure: unknown) => {
        if (live) setError(error_message(failure, "操作未完成，请重试。"));
      },
    );
    return () => {
      live = false;
    };
  }, [account.id, viewed, page, counter, setError]);

  useEffect(() => {
    if (!revealed) return;
    const timer = setTimeout(() => setRevealed(null), REVEAL_MS);
    return () => clearTimeout(timer);
  }, [revealed]);

  const reread = () => setCounter((count) => count + 1);

  const lookUp = (reference: string) =>
    run(async () => {
      setRevealed(null);
      setDetail(read_batch_detail(await request("/agent-stock/batch?reference=" + encodeURIComponent(reference))));
    });

  const allocate = () =>
    run(async () => {
      const sent = form;
      await request("/agent-stock/allocate", allocation_body(sent));
      setReviewing(false);
      setStatus("本批已分配到代理库存，可领取未兑换码。");
      setViewed(sent.agentId);
      setPage(1);
      setForm(fresh_allocation_form(sent.agentId));
      setLookup(sent.reference);
      reread();
      try {
        await onChanged();
      } catch {
        setError("本批分配已成功，其他信息刷新失败。请用下方批次单号查看，不要重新登记。");
      }
    });

  const saveQuota = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const trial = list?.trial;
    if (!trial) return;
    void run(async () => {
      const body = { agentId: viewed, quota: Number(quota), expectedVersion: trial.version };
      const signature = JSON.stringify(body);
      if (lastQuota.current?.signature !== signature) {
        lastQuota.current = { signature, reference: crypto.randomUUID() };
      }
      await request("/agent-stock/quota", { ...body, reference: lastQuota.current.reference });
      setStatus("体验码累计配额已更新。");
      reread();
    });
  };

  const reveal = (codeId: string) =>
    run(async () => {
      setRevealed({ codeId, code: read_revealed_code(await request("/agent-stock/reveal", { codeId })) });
    });

  const copy = async (code: string) => {
    try {
      await navigator.clipboard.writeText(code);
      setStatus("激活码已复制，请提供给对应客户。");
    } catch {
      setError("复制失败，请手动选中激活码复制。");
    }
  };

  const columns = staff ? BATCH_COLUMNS : BATCH_COLUMNS.filter((column) => column !== "代理");

  return (
    <section className="panel agent-stock">
      <div className="section-title">
        <h2>{staff ? "代理采购与库存" : "我的激活码库存"}</h2>
        <button
          type="button"
          onClick={() => {
            setError("");
            reread();
          }}
        >
          刷新库存
        </button>
      </div>
      <p>未兑换不等于未售出。领取和复制激活码不会开通会员，也不会改变客户归属。</p>
      <div className="stock-toolbar">
        {staff && (
          <LabeledField label="库存代理">
            <SingleSelect
              aria-label="查看哪位代理的库存"
              value={viewed}
              disabled={busy}
              onChange={(event) => {
                setViewed(event.target.value);
                setPage(1);
                setError("");
              }}
            >
              <option value="">全部代理</option>
              {agents.map((agent) => (
                <option key={agent.id} value={agent.id}>
                  {agent.name + (agent.status === "active" ? "" : "（已停止合作）")}
                </option>
              ))}
            </SingleSelect>
          </LabeledField>
        )}
        <form
          className="inline-form"
          onSubmit={(event) => {
            event.preventDefault();
            void lookUp(lookup);
          }}
        >
          <input
            aria-label="查询批次单号"
            placeholder="输入批次单号查询"
            required
            value={lookup}
            disabled={busy}
            onChange={(event) => setLookup(event.currentTarget.value)}
          />
          <button type="submit" disabled={busy}>
            查看批次
          </button>
        </form>
      </div>
      {staff && (
        <StockAllocation
          form={form}
          onForm={setForm}
          agents={agents}
          busy={busy}
          reviewing={reviewing}
          onReview={(open) => {
            setReviewing(open);
            if (open) setError("");
          }}
          onAllocate={() => void allocate()}
          onLookUp={() => void lookUp(form.reference)}
        />
      )}
      {action.error && (
        <div className="error" role="alert">
          {action.error}
          <button type="button" className="text-button" onClick={() => setError("")}>
            关闭提示
          </button>
        </div>
      )}
      {action.status && <p role="status">{action.status}</p>}
      {detail && (
        <StockBatchDetail
          detail={detail}
          revealed={revealed}
          busy={busy}
          onClose={() => {
            setDetail(null);
            setRevealed(null);
          }}
          onReveal={(codeId) => void reveal(codeId)}
          onCopy={(code) => void copy(code)}
          onHide={() => setRevealed(null)}
        />
      )}
      {list === null ? (
        <p role="status">{action.error ? "库存未能加载，请点击刷新库存。" : "正在读取库存…"}</p>
      ) : (
        <>
          <p className="stock-counts">
            {"共 " +
              list.summary.total +
              " 张 · 未兑换 " +
              list.summary.unredeemed +
              " 张 · 已兑换 " +
              list.summary.redeemed +
              " 张"}
          </p>
          {list.trial && (
            <div className="stock-quota">
              <p>
                {"体验码累计配额 " +
                  list.trial.quota +
                  " 张 · 已分配 " +
                  list.trial.used +
                  " 张 · 还可分配 " +
                  list.trial.remaining +
                  " 张"}
              </p>
              {staff && (
                <form onSubmit={saveQuota}>
                  <span>调整累计配额 </span>
                  <input
                    type="number"
                    aria-label="累计体验码配额"
                    min={list.trial.used}
                    max={100000}
                    step={1}
                    required
                    disabled={busy}
                    value={quota}
                    onChange={(event) => setQuota(event.currentTarget.value)}
                  />
                  <button type="submit" disabled={busy}>
                    保存配额
                  </button>
                </form>
              )}
            </div>
          )}
          {list.summary.historical > 0 && (
            <p>
              {"另有 " + list.summary.historical + " 张历史码未关联采购批次，仍保留原权益；兑换状态见下方完整记录。"}
            </p>
          )}
          {list.batches.length === 0 ? (
            <p>{"暂无采购或体验码分配批次。" + (staff ? "" : "请联系总部安排分配。")}</p>
          ) : (
            <DataTable columns={columns}>
              {list.batches.map((batch) => (
                <tr key={batch.reference}>
                  <td data-label="批次单号">{batch.reference}</td>
                  {staff && <td data-label="代理">{batch.agent_name}</td>}
                  <td data-label="分配类型">{batch.kind === "trial" ? "免费体验码" : "会员码采购"}</td>
                  <td data-label="采购金额">{format_stock_amount(batch.amount_cents)}</td>
                  <td data-label="数量 / 已兑换">{batch.quantity + " / " + batch.redeemed}</td>
                  <td data-label="分配时间">{format_stock_time(batch.created)}</td>
                  <td data-label="操作">
                    <button type="button" disabled={busy} onClick={() => void lookUp(batch.reference)}>
                      查看 / 领取
                    </button>
                  </td>
                </tr>
              ))}
            </DataTable>
          )}
          <div className="stock-actions">
            <button type="button" disabled={busy || page === 1} onClick={() => setPage(page - 1)}>
              上一页
            </button>
            <span>{"第 " + page + " 页"}</span>
            <button type="button" disabled={busy || !list.hasMore} onClick={() => setPage(page + 1)}>
              下一页
            </button>
          </div>
        </>
      )}
    </section>
  );
}
