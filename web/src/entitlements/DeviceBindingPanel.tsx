import { type AccountSnapshot, format_day } from "../shell";
import { device_label } from "./wallet_labels";

/** The wallet's device panel. It reads the snapshot's device fields itself, so that a malformed
 *  list fails this panel inside its boundary, not the wallet around it. */
export function DeviceBindingPanel({ snapshot }: { snapshot: AccountSnapshot }) {
  const { devices, changedDeviceAt } = snapshot;
  return (
    <section className="panel">
      <h2>设备绑定</h2>
      <p>可同时绑定 1 台 Windows 和 1 台手机（安卓 / iPhone 二选一）。全账号连续72小时内仅允许一次自助换机。</p>
      <div className="wallet-devices">
        {(devices ?? []).map((device, index) => (
          <span className="tag" key={index}>
            {device_label(device.platform) + " 已绑定"}
          </span>
        ))}
      </div>
      <p>
        {typeof changedDeviceAt === "number" && changedDeviceAt !== 0
          ? "上次换机：" + format_day(changedDeviceAt)
          : "尚未换机"}
      </p>
    </section>
  );
}
