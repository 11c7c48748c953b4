import { BEIJING_TIME, format_beijing_second, tier_label, type UpgradeReceipt } from "./membership_upgrade";

/** The upgrade the service has saved, with the reference it was saved under. */
export function UpgradeSaved({ receipt }: { receipt: UpgradeReceipt }) {
  return (
    <div className="upgrade-receipt" role="status">
      <h3>升级已保存</h3>
      <p>
        {receipt.name +
          "（" +
          receipt.username +
          "）已调整为" +
          tier_label(receipt.tier) +
          "，到期时间：" +
          format_beijing_second(receipt.expires) +
          BEIJING_TIME +
          "。本次额外赠送 " +
          receipt.giftPoints +
          " 积分。"}
      </p>
      <p>{"业务单号：" + receipt.reference}</p>
    </div>
  );
}
