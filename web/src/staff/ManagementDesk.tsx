import { AgentStockPanel } from "../entitlements/AgentStockPanel";
import { MembershipOpeningPanel } from "../entitlements/MembershipOpeningPanel";
import { MembershipUpgradePanel } from "../entitlements/MembershipUpgradePanel";
import type { RequestFunction } from "../native/request_client";
import type { SnapshotAccount } from "../shell/account_records";
import { PanelBoundary } from "../shell/ErrorBoundary";
import { PageSections } from "../shell/PageSections";
import type { RunOperation } from "../shell/store";
import { CodeIssuePanel } from "./CodeIssuePanel";
import { CodeRecords } from "./CodeRecords";
import { IssuedCodes } from "./IssuedCodes";
import type { IssuedCode, ManagementSnapshot } from "./management_api";
import { PeopleList } from "./PeopleList";
import { PointsPurchasePanel } from "./PointsPurchasePanel";
import { StaffPasswordRecovery } from "./StaffPasswordRecovery";
import { desk_blocks, desk_line, desk_title, is_headquarters } from "./staff_roles";
import { useHeldWrite } from "./useHeldWrite";

export interface DeskServices {
  request: RequestFunction;
  runOperation: RunOperation;
  busy: boolean;
  /** Re-reads the management snapshot into the shell; failures go to the page error. */
  loadManagement: () => Promise<void>;
  /** Re-reads the management snapshot, then the account; failures reach the caller. */
  refreshManagement: () => Promise<void>;
  setNotice: (text: string) => void;
  setPageError: (text: string) => void;
  issuedCodes: readonly IssuedCode[];
  setIssuedCodes: (codes: IssuedCode[]) => void;
}

/** The business desk of technical, operations and agent staff: its blocks follow the role and
 *  the billing model. */
export function ManagementDesk({
  account,
  costBased,
  pointsLabel,
  management,
  services,
}: {
  account: SnapshotAccount;
  costBased: boolean;
  pointsLabel: string;
  management: ManagementSnapshot;
  services: DeskServices;
}) {
  const { request, runOperation, busy } = services;
  const blocks = new Set(desk_blocks(account.role, costBased));
  const { accounts } = management;
  const stop = useHeldWrite();

  const stopAgent = (id: string) => {
    void runOperation(async () => {
      await stop.send(request, "/agent/stop", { id });
      await services.loadManagement();
    }, "代理已停用，客户权益保持不变");
  };

  return (
    <>
      <div className="page-heading">
        <div>
          <h1>{desk_title(account.role, costBased)}</h1>
          <p>{desk_line(account.role, costBased)}</p>
        </div>
      </div>
      <PageSections key={"sections:" + account.id} />
      {blocks.has("password-recovery") && (
        <PanelBoundary>
          <StaffPasswordRecovery
            key={"recovery:" + account.id}
            request={request}
            accounts={accounts}
            operator={{ id: account.id, username: account.username, role: account.role }}
          />
        </PanelBoundary>
      )}
      {blocks.has("membership-opening") && (
        <PanelBoundary>
          <MembershipOpeningPanel
            key={"opening:" + account.id}
            operatorId={account.id}
            accounts={accounts}
            request={request}
            onChanged={services.refreshManagement}
          />
        </PanelBoundary>
      )}
      {blocks.has("membership-upgrade") && (
        <PanelBoundary>
          <MembershipUpgradePanel
            key={"upgrade:" + account.id}
            operatorId={account.id}
            accounts={accounts}
            request={request}
            reload={services.refreshManagement}
          />
        </PanelBoundary>
      )}
      {blocks.has("codes-and-purchases") && (
        <div className="management-grid">
          <PanelBoundary>
            <CodeIssuePanel
              request={request}
              runOperation={runOperation}
              busy={busy}
              pointsLabel={pointsLabel}
              setIssued={services.setIssuedCodes}
              onIssued={services.loadManagement}
            >
              <IssuedCodes
                codes={services.issuedCodes}
                onHide={() => services.setIssuedCodes([])}
                onCopied={() => services.setNotice("已复制激活码")}
                onCopyFailed={() => services.setPageError("复制失败，请手动选择复制")}
              />
            </CodeIssuePanel>
          </PanelBoundary>
          <PanelBoundary>
            <PointsPurchasePanel request={request} runOperation={runOperation} busy={busy} accounts={accounts} />
          </PanelBoundary>
        </div>
      )}
      {blocks.has("agent-stock") && (
        <PanelBoundary>
          <AgentStockPanel
            key={"stock:" + account.id}
            account={account}
            accounts={accounts}
            request={request}
            onChanged={services.loadManagement}
          />
        </PanelBoundary>
      )}
      <PanelBoundary>
        <PeopleList
          accounts={accounts}
          costBased={costBased}
          canStopAgents={is_headquarters(account.role) && stop.held === null}
          busy={busy}
          onStopAgent={stopAgent}
        />
      </PanelBoundary>
      {stop.held && (
        <p className="muted" role="status">
          停止合作的结果未确认。
          <button
            type="button"
            className="text-button"
            disabled={busy}
            onClick={() => {
              const body = stop.held?.body as { id: string };
              stopAgent(body.id);
            }}
          >
            按原请求核对
          </button>
        </p>
      )}
      {blocks.has("code-records") && (
        <PanelBoundary>
          <CodeRecords codes={management.codes} />
        </PanelBoundary>
      )}
    </>
  );
}
