import { useState } from "react";
import type { RequestFunction } from "../native/request_client";
import { is_outcome_unknown } from "../native/request_error";
import { useSingleFlight } from "../ui/useSingleFlight";
import {
  forget_pending_upgrade,
  read_upgrade_history,
  recorded_receipt,
  store_pending_upgrade,
  upgrade_body,
  upgrade_matches_plan,
  upgrade_receipt,
  upgrades_path,
  type UpgradePlan,
  type UpgradeReceipt,
  type UpgradeRecord,
} from "./membership_upgrade";

const TEXT_RESTORED = "发现一笔尚待核对的升级，请先核对原业务单号。";

/** The plan under review and its way to the service: kept in the page's storage before it is
 *  sent, and after a lost reply locked until it is re-checked by its reference or resent as it
 *  was. `onRecorded` runs whenever the member's upgrade records may have changed. */
export function useUpgradeSubmission({
  operatorId,
  restored,
  request,
  reload,
  onRecorded,
}: {
  operatorId: string;
  /** A plan left pending by an earlier page, if any. */
  restored: UpgradePlan | null;
  request: RequestFunction;
  reload: () => Promise<void>;
  onRecorded: () => void;
}) {
  const [plan, setPlan] = useState<UpgradePlan | null>(restored);
  const [confirmed, setConfirmed] = useState(false);
  const [uncertain, setUncertain] = useState(restored !== null);
  const [message, setMessage] = useState(restored ? TEXT_RESTORED : "");
  const [receipt, setReceipt] = useState<UpgradeReceipt | null>(null);
  const flight = useSingleFlight();
  const running = flight.busy !== null;

  /** Another member was chosen: nothing of the last one stays. */
  const clear = () => {
    setPlan(null);
    setConfirmed(false);
    setReceipt(null);
    setUncertain(false);
    setMessage("");
  };

  /** The checked entry: a plan to review, or the text of the first failed check. */
  const review = (checked: UpgradePlan | string) => {
    if (typeof checked === "string") {
      setMessage(checked);
      return;
    }
    setMessage("");
    setPlan(checked);
    setConfirmed(false);
  };

  const back = () => {
    setPlan(null);
    setConfirmed(false);
    setMessage("");
  };

  const done = (next: UpgradeReceipt) => {
    forget_pending_upgrade(operatorId);
    setReceipt(next);
    setPlan(null);
    setUncertain(false);
    setConfirmed(false);
    onRecorded();
  };

  const submit = (sent: UpgradePlan) =>
    flight.run(true, async () => {
      setMessage("");
      if (!store_pending_upgrade(operatorId, sent)) {
        setMessage("浏览器无法保留本次核对记录，本次尚未提交。请恢复本地存储后再办理。");
        return;
      }
      let reply: unknown;
      try {
        reply = await request("/membership-upgrade", upgrade_body(sent));
      } catch (failure) {
        const unknown = is_outcome_unknown(failure);
        setUncertain(unknown);
        if (!unknown) forget_pending_upgrade(operatorId);
        setMessage(failure instanceof Error ? failure.message : "升级未确认，请核对后重试。");
        return;
      }
      done(upgrade_receipt(sent, reply));
      setMessage("");
      try {
        await reload();
      } catch {
        setMessage("升级已保存，但页面资料暂未更新。请点击“更新会员资料”，不要再次办理。");
      }
    });

  const recheck = (sent: UpgradePlan) =>
    flight.run(true, async () => {
      let items: UpgradeRecord[];
      try {
        items = read_upgrade_history(await request(upgrades_path(sent.accountId, sent.reference))).items;
      } catch {
        setMessage("暂时无法核对记录，请保留原业务单号并稍后重试。");
        return;
      }
      const found = items.find((item) => item.reference === sent.reference);
      if (!found) {
        setMessage("暂未查到这笔记录。请稍后再核对，或按原单号重试。");
        return;
      }
      if (!upgrade_matches_plan(found, sent)) {
        forget_pending_upgrade(operatorId);
        setUncertain(false);
        onRecorded();
        setMessage("该业务单号已有其他升级方案，请核对原记录；本次未按当前方案办理。");
        return;
      }
      done(recorded_receipt(sent, found));
      setMessage("");
      try {
        await reload();
      } catch {
        setMessage("升级已保存，但会员资料暂未刷新，请更新会员资料，勿重复办理。");
      }
    });

  /** Reads the member again; a plan under review is dropped, as it was made against old data. */
  const refresh = () =>
    flight.run(true, async () => {
      setPlan(null);
      setConfirmed(false);
      setMessage("");
      try {
        await reload();
        onRecorded();
      } catch {
        setMessage("会员资料暂时无法更新，请稍后重试。");
      }
    });

  return {
    plan,
    confirmed,
    setConfirmed,
    uncertain,
    message,
    receipt,
    running,
    clear,
    review,
    back,
    submit,
    recheck,
    refresh,
  };
}
