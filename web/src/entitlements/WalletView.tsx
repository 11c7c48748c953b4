import type { RequestFunction } from "../native/request_client";
import { type AccountSnapshot, PanelBoundary, type ViewKey } from "../shell";
import { PageSections } from "../ui/PageSections";
import { FormButton } from "../ui/FormButton";
import { MembershipQuotaPage } from "./MembershipQuotaPage";
import { PointsLedger } from "./PointsLedger";
import { RedeemCodeForm } from "./RedeemCodeForm";
import { TaskBalancePanel, type CapabilityLookup } from "./TaskBalancePanel";
import { DeviceBindingPanel } from "./DeviceBindingPanel";
import { membership_tag } from "./wallet_labels";

export const COST_BILLING = "actual-model-cost-v1";

const BALANCE_CARDS = [
  { key: "gift", label: "套餐赠送积分", unit: "积分", hint: "优先使用，随会员期限到期" },
  { key: "purchased", label: "单独购买积分", unit: "积分", hint: "余额保留，会员有效时使用" },
  { key: "learning", label: "课程学习额度", unit: "点", hint: "仅用于本次报名课程任务" },
] as const;

/** One balance card; it reads its own balance, inside its panel's boundary. */
function BalanceCard({ card, snapshot }: { card: (typeof BALANCE_CARDS)[number]; snapshot: AccountSnapshot }) {
  return (
    <section className="panel wallet-balance">
      <h2>{card.label}</h2>
      <strong>
        {snapshot.balance?.[card.key] ?? 0}
        <small>{card.unit}</small>
      </strong>
      <p>{card.hint}</p>
    </section>
  );
}

export interface WalletProps {
  snapshot: AccountSnapshot;
  request: RequestFunction;
  guidedRequest: RequestFunction;
  findCapability: CapabilityLookup;
  /** The basic store-profile fields still missing. */
  missingStoreFields: readonly unknown[];
  companion: boolean;
  goToView: (view: ViewKey) => void;
  navigate: (path: string) => void;
  reloadAccount: () => Promise<unknown>;
  loadViewData: (view: ViewKey) => Promise<void>;
  setNotice: (text: string) => void;
  ledgerPage: number;
  setLedgerPage: (page: number) => void;
  focusTaskId: string | null;
  setFocusTaskId: (taskId: string | null) => void;
}

/** The member's wallet: the quota page under cost-based billing, else points, codes and devices. */
export function WalletView(props: WalletProps) {
  const { snapshot, request } = props;
  if (snapshot.billingBasis === COST_BILLING) return <MembershipQuotaPage request={request} />;

  const now = Date.now();
  const { account } = snapshot;
  const inForce = typeof account.expires === "number" && account.expires > now;

  const onRedeemed = async () => {
    await props.reloadAccount();
    await props.loadViewData("wallet");
    props.setNotice("兑换成功");
  };

  return (
    <>
      <div className="page-heading">
        <h1>会员与积分</h1>
        <p>套餐、购买积分与课程学习额度分别记录。</p>
        <span className="tag">{membership_tag(account.tier, account.expires, now)}</span>
      </div>
      <PageSections key={account.id} />
      <div className="wallet-balances">
        {BALANCE_CARDS.map((card) => (
          <PanelBoundary key={card.key} heading={card.label} reads={[snapshot.balance]}>
            <BalanceCard card={card} snapshot={snapshot} />
          </PanelBoundary>
        ))}
      </div>
      {snapshot.newTaskRoute === "prompt-r1" ? (
        <PanelBoundary heading="新内容任务次数与服务">
          <TaskBalancePanel request={props.guidedRequest} find_capability={props.findCapability} />
        </PanelBoundary>
      ) : null}
      {props.companion ? null : (
        <PanelBoundary heading="兑换激活码" reads={[account.expires, props.missingStoreFields.length]}>
          <section className="panel">
            <h2>兑换激活码</h2>
            <p className="muted">会员从成功兑换时起算。同档提前续费在原到期日延长。</p>
            <RedeemCodeForm request={request} onRedeemed={onRedeemed} />
            {inForce ? (
              <div className="profile-next">
                {props.missingStoreFields.length > 0 ? (
                  <>
                    <p>会员已开通。再填写门店资料，就能开始使用。</p>
                    <FormButton secondary onClick={() => props.goToView("profile")}>
                      下一步：填写门店资料
                    </FormButton>
                  </>
                ) : (
                  <>
                    <p>会员已开通，门店资料已准备好，可以开始使用。</p>
                    <FormButton secondary onClick={() => props.goToView("tools")}>
                      下一步：开始使用工具
                    </FormButton>
                  </>
                )}
              </div>
            ) : null}
          </section>
        </PanelBoundary>
      )}
      <PanelBoundary heading="积分使用记录">
        <PointsLedger
          request={request}
          page={props.ledgerPage}
          onPageChange={(page) => {
            props.setLedgerPage(page);
            props.setFocusTaskId(null);
          }}
          focusId={props.focusTaskId}
          onOpen={(taskId) => {
            props.setFocusTaskId(taskId);
            props.navigate("/results/" + taskId);
          }}
        />
      </PanelBoundary>
      <PanelBoundary heading="设备绑定" reads={[snapshot.devices, snapshot.changedDeviceAt]}>
        <DeviceBindingPanel snapshot={snapshot} />
      </PanelBoundary>
    </>
  );
}
