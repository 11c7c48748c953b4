import {
  addon_value_text,
  format_beijing_minute,
  is_time_set,
  membership_in_force,
  quota_status_text,
} from "./membership_format";
import type { MembershipSnapshot } from "./membership_reader";

const NOTE =
  "月额度用完后自动使用有效的加量额度。继续让 AI 修改或重新生成会使用额度；查看、保存、复制已有成果不使用额度。";
const NOTE_GRACE = " 会员到期后，加量剩余额度仍可用至上述有效期。";

/** The monthly quota and the add-on quota side by side, with the note on how they are used. */
export function MembershipQuotaCards({ value, now = Date.now() }: { value: MembershipSnapshot; now?: number }) {
  const { balance } = value;
  const monthly = balance.monthly;
  const running = monthly?.startsAt != null;
  const paid = is_time_set(balance.membershipPaidUntil);
  const addon = balance.addon;
  const addonSet = is_time_set(addon?.expiresAt);
  const addonLeft = typeof addon?.remainingNanoCny === "number" && addon.remainingNanoCny > 0;
  const grace = !membership_in_force(balance, now) && addonSet && (addon?.expiresAt as number) > now;

  return (
    <div className="cost-balance-grid">
      <section className="panel" aria-label="月额度">
        <h2>会员月额度</h2>
        <strong className="cost-balance-value">{quota_status_text(balance, now)}</strong>
        <p>{running ? "剩余可用" : paid ? "当前没有生效中的月额度" : "开通后获得本周期额度"}</p>
        {running ? (
          <small>
            本周期：{format_beijing_minute(monthly?.startsAt)} 至 {format_beijing_minute(monthly?.endsAt)}
          </small>
        ) : paid ? (
          <small>原会员有效至：{format_beijing_minute(balance.membershipPaidUntil)}</small>
        ) : null}
      </section>
      <section className="panel" aria-label="加量额度">
        <h2>加量额度</h2>
        <strong className="cost-balance-value">{addon_value_text(addon)}</strong>
        <p>{addonSet ? (addonLeft ? "剩余可用" : "当前无可用加量额度") : "如需加量，可联系工作人员办理"}</p>
        {addonSet ? <small>有效至：{format_beijing_minute(addon?.expiresAt)}</small> : null}
      </section>
      <p className="cost-balance-note">
        {NOTE}
        {grace ? NOTE_GRACE : null}
      </p>
    </div>
  );
}
