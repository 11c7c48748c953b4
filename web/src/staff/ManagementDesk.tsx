import { Fragment, type ReactNode } from "react";
import { AgentStockPanel } from "../entitlements/AgentStockPanel";
import { MembershipOpeningPanel } from "../entitlements/MembershipOpeningPanel";
import { MembershipUpgradePanel } from "../entitlements/MembershipUpgradePanel";
import type { StartedStockRead } from "../entitlements/useStartedStockRead";
import type { RequestFunction } from "../native/request_client";
import { PanelBoundary, type RunOperation, type SnapshotAccount } from "../shell";
import { PageSections } from "../ui/PageSections";
import { useFirstFrameDrawn } from "../ui/useFirstFrameDrawn";
import { CodeIssuePanel } from "./CodeIssuePanel";
import { CodeRecords } from "./CodeRecords";
import { IssuedCodes } from "./IssuedCodes";
import type { IssuedCode, ManagementSnapshot } from "./management_api";
import { PeopleList } from "./PeopleList";
import { PointsPurchasePanel } from "./PointsPurchasePanel";
import { StaffPasswordRecovery } from "./StaffPasswordRecovery";
import {
  desk_blocks,
  desk_line,
  desk_title,
  is_below_first_screen,
  is_headquarters,
  type DeskBlock,
} from "./staff_roles";
import { useHeldWrite, type HeldWriteState } from "./useHeldWrite";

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

/** What every block of the desk is drawn from. */
interface Desk {
  account: SnapshotAccount;
  costBased: boolean;
  pointsLabel: string;
  management: ManagementSnapshot;
  services: DeskServices;
  stockRead: StartedStockRead | null;
  /** False while the desk draws its first frame. */
  firstFrameDrawn: boolean;
  stop: HeldWriteState;
  stopAgent: (id: string) => void;
}

type DeskPanel = (desk: Desk) => ReactNode;

interface DeskEntry {
  /** Each panel has its own boundary; the panels of a block with several share one grid row. */
  panels: readonly DeskPanel[];
  /** Shown under the block, outside its boundaries. */
  after?: DeskPanel;
}

/** Each block's panels; which blocks a desk shows, and in what order, is `desk_blocks`. */
const DESK: Record<DeskBlock, DeskEntry> = {
  "password-recovery": {
    panels: [
      ({ account, management, services }) => (
        <StaffPasswordRecovery
          key={"recovery:" + account.id}
          request={services.request}
          accounts={management.accounts}
          operator={{ id: account.id, username: account.username, role: account.role }}
        />
      ),
    ],
  },
  "membership-opening": {
    panels: [
      ({ account, management, services }) => (
        <MembershipOpeningPanel
          key={"opening:" + account.id}
          operatorId={account.id}
          accounts={management.accounts}
          request={services.request}
          onChanged={services.refreshManagement}
        />
      ),
    ],
  },
  "membership-upgrade": {
    panels: [
      ({ account, management, services }) => (
        <MembershipUpgradePanel
          key={"upgrade:" + account.id}
          operatorId={account.id}
          accounts={management.accounts}
          request={services.request}
          reload={services.refreshManagement}
        />
      ),
    ],
  },
  // At the foot of the first screen: the desk's first frame draws the panels' headings and notes,
  // and their forms, which reach far under the screen's edge, follow in the next.
  "codes-and-purchases": {
    panels: [
      ({ pointsLabel, services, firstFrameDrawn }) => (
        <CodeIssuePanel
          formDrawn={firstFrameDrawn}
          request={services.request}
          runOperation={services.runOperation}
          busy={services.busy}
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
      ),
      ({ management, services, firstFrameDrawn }) => (
        <PointsPurchasePanel
          formDrawn={firstFrameDrawn}
          request={services.request}
          runOperation={services.runOperation}
          busy={services.busy}
          accounts={management.accounts}
        />
      ),
    ],
  },
  "agent-stock": {
    panels: [
      ({ account, management, services, stockRead }) => (
        <AgentStockPanel
          key={"stock:" + account.id}
          account={account}
          accounts={management.accounts}
          request={services.request}
          onChanged={services.loadManagement}
          startedRead={stockRead}
        />
      ),
    ],
  },
  people: {
    panels: [
      ({ account, costBased, management, services, stop, stopAgent }) => (
        <PeopleList
          accounts={management.accounts}
          costBased={costBased}
          canStopAgents={is_headquarters(account.role) && stop.held === null}
          busy={services.busy}
          onStopAgent={stopAgent}
        />
      ),
    ],
    after: ({ services, stop, stopAgent }) =>
      stop.held && (
        <p className="muted" role="status">
          停止合作的结果未确认。
          <button
            type="button"
            className="text-button"
            disabled={services.busy}
            onClick={() => {
              const body = stop.held?.body as { id: string };
              stopAgent(body.id);
            }}
          >
            按原请求核对
          </button>
        </p>
      ),
  },
  "code-records": {
    panels: [({ management }) => <CodeRecords codes={management.codes} />],
  },
};

/** The business desk of technical, operations and agent staff: its blocks follow the role and
 *  the billing model. */
export function ManagementDesk({
  account,
  costBased,
  pointsLabel,
  management,
  services,
  stockRead = null,
}: {
  account: SnapshotAccount;
  costBased: boolean;
  pointsLabel: string;
  management: ManagementSnapshot;
  services: DeskServices;
  /** The stock panel's first read, when the page began it while the snapshot was still on its way. */
  stockRead?: StartedStockRead | null;
}) {
  const stop = useHeldWrite();
  const firstFrameDrawn = useFirstFrameDrawn();

  const stopAgent = (id: string) => {
    void services.runOperation(async () => {
      await stop.send(services.request, "/agent/stop", { id });
      await services.loadManagement();
    }, "代理已停用，客户权益保持不变");
  };

  const desk: Desk = {
    account,
    costBased,
    pointsLabel,
    management,
    services,
    stockRead,
    firstFrameDrawn,
    stop,
    stopAgent,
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
      {desk_blocks(account.role, costBased)
        .filter((block) => firstFrameDrawn || !is_below_first_screen(block, account.role, costBased))
        .map((block) => {
          const { panels, after } = DESK[block];
          const bounded = panels.map((panel, index) => (
            <PanelBoundary key={index} reads={[account, management]}>
              {panel(desk)}
            </PanelBoundary>
          ));
          return (
            <Fragment key={block}>
              {bounded.length > 1 ? <div className="management-grid">{bounded}</div> : bounded}
              {after?.(desk)}
            </Fragment>
          );
        })}
    </>
  );
}
