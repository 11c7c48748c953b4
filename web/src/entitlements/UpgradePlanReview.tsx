import { BEIJING_TIME, format_beijing_second, tier_label, type UpgradePlan } from "./membership_upgrade";
import { PlanReview } from "./MembershipPanelParts";

/** The upgrade as it will be sent, to be confirmed; after a lost reply it can be re-checked by
 *  its reference, and resending sends this very plan again. */
export function UpgradePlanReview({
  plan,
  confirmed,
  onConfirmed,
  running,
  uncertain,
  onSubmit,
  onBack,
  onRecheck,
}: {
  plan: UpgradePlan;
  confirmed: boolean;
  onConfirmed: (confirmed: boolean) => void;
  running: boolean;
  uncertain: boolean;
  onSubmit: () => void;
  onBack: () => void;
  onRecheck: () => void;
}) {
  return (
    <PlanReview
      title="核对本次升级"
      rows={[
        ["会员", plan.name + "（账号：" + plan.username + "）"],
        ["套餐", tier_label(plan.expectedTier) + " → " + tier_label(plan.tier)],
        ["原到期时间", format_beijing_second(plan.expectedExpires) + BEIJING_TIME],
        ["新到期时间", format_beijing_second(plan.expires) + BEIJING_TIME],
        ["额外赠送积分", "增加 " + plan.giftPoints + " 积分"],
        ["业务单号", plan.reference],
        ["升级说明", plan.reason],
      ]}
      note="现有未过期赠送积分保留并延续至新到期时间；已过期赠送积分不恢复。购买积分和课程学习额度保持原样。"
      confirmText="我已核对收款或批准方案，确认以上会员和权益无误"
      confirmed={confirmed}
      onConfirmed={onConfirmed}
      running={running}
      actions={
        <>
          <button type="button" className="button" disabled={running || !confirmed} onClick={onSubmit}>
            {running ? (
              <>
                <span className="button-spinner" aria-hidden="true" />
                正在保存升级
              </>
            ) : uncertain ? (
              "按原单号核实并重试"
            ) : (
              "确认升级并生效"
            )}
          </button>
          <button type="button" className="button secondary" disabled={running || uncertain} onClick={onBack}>
            返回修改升级方案
          </button>
        </>
      }
    >
      {uncertain && (
        <>
          <p>请保留原方案和业务单号。可先核对记录；按原单号重试只会找回或办理这一笔，不会重复发放。</p>
          <button type="button" className="button secondary" disabled={running} onClick={onRecheck}>
            仅核对这笔升级是否已保存
          </button>
        </>
      )}
    </PlanReview>
  );
}
