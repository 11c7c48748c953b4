import { useCallback, useEffect, useId, useRef, useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";

export interface TaskBalances {
  trialRemaining?: number | null;
  workflowRemaining?: number | null;
  serviceRemaining?: Record<string, number | null>;
}

/** Finds a capability's display record by its identifier; nothing for an unknown one. */
export type CapabilityLookup = (id: string) => { name: string } | undefined;

const TEXT_READ_FAILED = "新内容任务次数暂时无法读取。";
const TEXT_NOT_CONFIGURED = "未配置";

function count_text(value: number | null | undefined): string {
  return typeof value === "number" ? String(value) : TEXT_NOT_CONFIGURED;
}

/** The guided mode's task counts, which are kept apart from membership points. */
export function TaskBalancePanel({
  request,
  find_capability,
}: {
  request: RequestFunction;
  find_capability: CapabilityLookup;
}) {
  const heading_id = useId();
  const [balances, set_balances] = useState<TaskBalances | null>(null);
  const [error, set_error] = useState("");
  // Each read takes a new number; only the newest read of a mounted panel may show its result.
  const latest_read = useRef(0);

  const read = useCallback(async () => {
    const read_number = ++latest_read.current;
    set_balances(null);
    set_error("");
    try {
      const reply = (await request("/prompt-r1/catalog")) as { balances?: TaskBalances } | null;
      if (read_number !== latest_read.current) return;
      set_balances(reply?.balances ?? {});
    } catch (failure) {
      if (read_number !== latest_read.current) return;
      set_error(error_message(failure, TEXT_READ_FAILED));
    }
  }, [request]);

  useEffect(() => {
    void read();
    return () => {
      latest_read.current += 1;
    };
  }, [read]);

  const services = Object.entries(balances?.serviceRemaining ?? {});
  return (
    <section className="panel r1-balance-summary" aria-labelledby={heading_id}>
      <h2 id={heading_id}>新内容任务次数与服务</h2>
      <p>这里显示新内容任务的使用次数，与上方的会员积分分别记录。</p>
      {error ? (
        <div className="error" role="alert">
          <span>{error}</span>
          <div className="error-actions">
            <button type="button" className="text-button" onClick={() => void read()}>
              重新读取
            </button>
          </div>
        </div>
      ) : balances ? (
        <>
          <div className="r1-balance-items">
            <span>
              剩余体验 <strong>{count_text(balances.trialRemaining)}</strong>
            </span>
            <span>
              完整流程可用 <strong>{count_text(balances.workflowRemaining)}</strong>
            </span>
          </div>
          {services.length > 0 && (
            <div className="r1-service-balances">
              <h3>单项服务可用次数</h3>
              {services.map(([id, count]) => (
                <div key={id}>
                  <span>{find_capability(id)?.name ?? id}</span>
                  <strong>{count_text(count)}</strong>
                </div>
              ))}
            </div>
          )}
        </>
      ) : (
        <p className="working" role="status">
          正在读取新内容任务次数…
        </p>
      )}
    </section>
  );
}
