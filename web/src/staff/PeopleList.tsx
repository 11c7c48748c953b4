import { useState } from "react";
import { format_day, role_label, TierLabels } from "../shell";
import type { ManagementAccount } from "./management_api";
import { DataTable } from "../ui/DataTable";

const STOP_QUESTION = "停止该代理合作？其客户转总部管理，已购权益和未兑换码保留。";

/** The accounts whose name holds the trimmed filter; an empty filter keeps them all. */
export function filter_people(accounts: readonly ManagementAccount[], filter: string): ManagementAccount[] {
  const wanted = filter.trim();
  return accounts.filter((account) => account.name.includes(wanted));
}

export function PeopleList({
  accounts,
  costBased,
  canStopAgents,
  busy,
  onStopAgent,
}: {
  accounts: readonly ManagementAccount[];
  costBased: boolean;
  canStopAgents: boolean;
  busy: boolean;
  onStopAgent: (id: string) => void;
}) {
  const [filter, setFilter] = useState("");
  const shown = filter_people(accounts, filter);
  const columns = ["姓名", "身份", ...(costBased ? [] : ["套餐", "到期时间"]), "状态", "操作"];
  return (
    <section className="panel">
      <h2>客户与工作人员</h2>
      <input
        type="search"
        aria-label="查找客户与工作人员"
        placeholder="输入姓名查找"
        value={filter}
        onChange={(event) => setFilter(event.currentTarget.value)}
      />
      <DataTable columns={columns}>
        {shown.length === 0 ? (
          <tr>
            <td colSpan={columns.length}>没有找到相应人员，请更换姓名查找。</td>
          </tr>
        ) : (
          shown.map((account) => {
            const member = account.role === "member";
            const stoppable = canStopAgents && account.role === "agent" && account.status === "active";
            return (
              <tr key={account.id}>
                <td data-label="姓名">{account.name}</td>
                <td data-label="身份">{role_label(account.role)}</td>
                {!costBased && (
                  <>
                    <td data-label="套餐">{member ? (TierLabels[account.tier ?? ""] ?? account.tier ?? "—") : "—"}</td>
                    <td data-label="到期时间">{member ? format_day(account.expires) : "—"}</td>
                  </>
                )}
                <td data-label="状态">{account.status === "active" ? "正常" : "已停止"}</td>
                <td data-label="操作">
                  {stoppable ? (
                    <button
                      type="button"
                      className="text-button danger-text"
                      disabled={busy}
                      onClick={() => {
                        if (window.confirm(STOP_QUESTION)) onStopAgent(account.id);
                      }}
                    >
                      停止合作
                    </button>
                  ) : (
                    "—"
                  )}
                </td>
              </tr>
            );
          })
        )}
      </DataTable>
    </section>
  );
}
