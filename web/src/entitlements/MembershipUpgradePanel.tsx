import { useEffect, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { is_outcome_unknown } from "../native/request_error";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import { useSingleFlight } from "../ui/useSingleFlight";
import {
  allowed_targets,
  check_upgrade,
  format_beijing_second,
  forget_pending_upgrade,
  in_force,
  read_pending_upgrade,
  read_upgrade_history,
  store_pending_upgrade,
  tier_label,
  upgrade_body,
  upgrade_matches_plan,
  upgrades_path,
  type UpgradeMember,
  type UpgradePlan,
  type UpgradeRecord,
} from "./membership_upgrade";
import { PlanReview, ReferenceFields } from "./MembershipPanelParts";
import { UpgradeHistory } from "./UpgradeHistory";

interface Member extends UpgradeMember {
  role: string;
  status: string;
}

interface Receipt {
  name: string;
  username: string;
  tier: string;
  expires: number;
  giftPoints: number;
  reference: string;
}

const TEXT_RESTORED = "发现一笔尚待核对的升级，请先核对原业务单号。";
const BEIJING = "（北京时间）";

/** Headquarters raise a member's plan under the points model, tied to a business reference;
 *  the plan is kept in the page's storage before it is sent and re-checked after a lost reply. */
export function MembershipUpgradePanel({
  operatorId,
  accounts,
  request,
  reload,
}: {
  operatorId: string;
  accounts: readonly Member[];
  request: RequestFunction;
  reload: () => Promise<void>;
}) {
  const [restored] = useState(() => read_pending_upgrade(operatorId));
  const [memberId, setMemberId] = useState(restored?.accountId ?? "");
  const [target, setTarget] = useState("");
  const [keepExpiry, setKeepExpiry] = useState(true);
  const [expiryEntry, setExpiryEntry] = useState("");
  const [giftPoints, setGiftPoints] = useState("0");
  const [reference, setReference] = useState("");
  const [reason, setReason] = useState("");
  const [plan, setPlan] = useState<UpgradePlan | null>(restored);
  const [confirmed, setConfirmed] = useState(false);
  const [uncertain, setUncertain] = useState(restored !== null);
  const [message, setMessage] = useState(restored ? TEXT_RESTORED : "");
  const [receipt, setReceipt] = useState<Receipt | null>(null);
  const [history, setHistory] = useState<{ items: UpgradeRecord[]; hasMore: boolean } | null>(null);
  const [historyError, setHistoryError] = useState("");
  const [historyCounter, setHistoryCounter] = useState(0);
  const flight = useSingleFlight();
  const running = flight.busy !== null;

  const active = accounts.filter((account) => account.role === "member" && account.status === "active");
  const member = accounts.find((account) => account.id === memberId && account.role === "member");

  // The latest request function is used, but a new one alone starts no read.
  const requestRef = useRef(request);
  useEffect(() => {
    requestRef.current = request;
  });

  useEffect(() => {
    setHistory(null);
    setHistoryError("");
    if (memberId === "") return;
    let live = true;
    requestRef.current(upgrades_path(memberId)).then(
      (reply: unknown) => {
        if (!live) return;
        try {
          setHistory(read_upgrade_history(reply));
        } catch {
          setHistoryError("升级记录暂时无法读取，请重试。");
        }
      },
      () => live && setHistoryError("升级记录暂时无法读取，请重试。"),
    );
    return () => {
      live = false;
    };
  }, [memberId, historyCounter]);

  const rereadHistory = () => setHistoryCounter((count) => count + 1);

  const choose = (id: string) => {
    setMemberId(id);
    setTarget("");
    setExpiryEntry("");
    setReference("");
    setReason("");
    setGiftPoints("0");
    setPlan(null);
    setConfirmed(false);
    setReceipt(null);
    setUncertain(false);
    setMessage("");
    const chosen = accounts.find((account) => account.id === id);
    setKeepExpiry(chosen ? in_force(chosen, Date.now()) : false);
  };

  const review = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!member) return;
    const checked = check_upgrade(
      member,
      { target, keepExpiry, expiryEntry, giftPoints, reference, reason },
      Date.now(),
    );
    if (typeof checked === "string") {
      setMessage(checked);
      return;
    }
    setMessage("");
    setPlan(checked);
    setConfirmed(false);
  };

  const done = (next: Receipt) => {
    forget_pending_upgrade(operatorId);
    setReceipt(next);
    setPlan(null);
    setUncertain(false);
    setConfirmed(false);
    rereadHistory();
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
      done({ ...sent, ...(typeof reply === "object" && reply !== null ? (reply as Partial<Receipt>) : {}) });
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
        rereadHistory();
        setMessage("该业务单号已有其他升级方案，请核对原记录；本次未按当前方案办理。");
        return;
      }
      done({ ...sent, tier: found.after_tier, expires: found.after_expires, giftPoints: found.gift_points });
      setMessage("");
      try {
        await reload();
      } catch {
        setMessage("升级已保存，但会员资料暂未刷新，请更新会员资料，勿重复办理。");
      }
    });

  const refreshMember = () =>
    flight.run(true, async () => {
      setPlan(null);
      setConfirmed(false);
      setMessage("");
      try {
        await reload();
        rereadHistory();
      } catch {
        setMessage("会员资料暂时无法更新，请稍后重试。");
      }
    });

  const locked = running || uncertain;
  const now = Date.now();
  const targets = allowed_targets(member?.tier);

  return (
    <section className="panel membership-upgrade">
      <h2>总部办理会员升级</h2>
      <LabeledField label="为哪位会员升级">
        <SingleSelect value={memberId} disabled={locked} onChange={(event) => choose(event.target.value)}>
          <option value="">请选择会员</option>
          {active.map((account) => (
            <option key={account.id} value={account.id}>
              {account.name + "（账号：" + account.username + "）"}
            </option>
          ))}
        </SingleSelect>
      </LabeledField>
      {active.length === 0 && <p>目前没有可办理升级的有效会员账号。</p>}
      {member && (
        <>
          <div className="upgrade-current">
            <p>
              <strong>{member.name}</strong>
              {" · " + tier_label(member.tier)}
            </p>
            <p>
              {"当前到期：" +
                format_beijing_second(member.expires) +
                BEIJING +
                (in_force(member, now) ? "" : " · 当前未生效或已到期")}
            </p>
            <button type="button" className="text-button" disabled={locked} onClick={() => void refreshMember()}>
              更新会员资料
            </button>
          </div>
          {receipt ? (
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
                  BEIJING +
                  "。本次额外赠送 " +
                  receipt.giftPoints +
                  " 积分。"}
              </p>
              <p>{"业务单号：" + receipt.reference}</p>
            </div>
          ) : plan ? (
            <PlanReview
              title="核对本次升级"
              rows={[
                ["会员", plan.name + "（账号：" + plan.username + "）"],
                ["套餐", tier_label(plan.expectedTier) + " → " + tier_label(plan.tier)],
                ["原到期时间", format_beijing_second(plan.expectedExpires) + BEIJING],
                ["新到期时间", format_beijing_second(plan.expires) + BEIJING],
                ["额外赠送积分", "增加 " + plan.giftPoints + " 积分"],
                ["业务单号", plan.reference],
                ["升级说明", plan.reason],
              ]}
              note="现有未过期赠送积分保留并延续至新到期时间；已过期赠送积分不恢复。购买积分和课程学习额度保持原样。"
              confirmText="我已核对收款或批准方案，确认以上会员和权益无误"
              confirmed={confirmed}
              onConfirmed={setConfirmed}
              running={running}
              actions={
                <>
                  <button
                    type="button"
                    className="button"
                    disabled={running || !confirmed}
                    onClick={() => void submit(plan)}
                  >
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
                  <button
                    type="button"
                    className="button secondary"
                    disabled={locked}
                    onClick={() => {
                      setPlan(null);
                      setConfirmed(false);
                      setMessage("");
                    }}
                  >
                    返回修改升级方案
                  </button>
                </>
              }
            >
              {uncertain && (
                <>
                  <p>请保留原方案和业务单号。可先核对记录；按原单号重试只会找回或办理这一笔，不会重复发放。</p>
                  <button
                    type="button"
                    className="button secondary"
                    disabled={running}
                    onClick={() => void recheck(plan)}
                  >
                    仅核对这笔升级是否已保存
                  </button>
                </>
              )}
            </PlanReview>
          ) : targets.length > 0 ? (
            <form onSubmit={review}>
              <fieldset className="recovery-fields">
                <legend>升级到哪个套餐？</legend>
                {targets.length === 1 ? (
                  <p>{tier_label(targets[0])}</p>
                ) : (
                  <LabeledField label="升级后的套餐">
                    <SingleSelect value={target || targets[0]} onChange={(event) => setTarget(event.target.value)}>
                      {targets.map((tier) => (
                        <option key={tier} value={tier}>
                          {tier_label(tier)}
                        </option>
                      ))}
                    </SingleSelect>
                  </LabeledField>
                )}
              </fieldset>
              <fieldset className="recovery-fields">
                <legend>本次额外赠送多少积分？</legend>
                <label className="field">
                  <span>额外赠送积分</span>
                  <input
                    type="number"
                    min={0}
                    max={100000}
                    step={1}
                    required
                    value={giftPoints}
                    onChange={(event) => setGiftPoints(event.currentTarget.value)}
                  />
                  <small>填写新增数量，不是修改成这个余额；不赠送请填 0。</small>
                </label>
              </fieldset>
              <fieldset className="recovery-fields">
                <legend>升级后的会员到期时间</legend>
                {in_force(member, now) && (
                  <LabeledField label="到期时间处理方式">
                    <SingleSelect
                      value={keepExpiry ? "keep" : "custom"}
                      onChange={(event) => setKeepExpiry(event.target.value === "keep")}
                    >
                      <option value="keep">保持当前到期时间</option>
                      <option value="custom">按已确认方案延长时间</option>
                    </SingleSelect>
                  </LabeledField>
                )}
                {in_force(member, now) && keepExpiry ? (
                  <p>{format_beijing_second(member.expires) + BEIJING}</p>
                ) : (
                  <label className="field">
                    <span>新到期时间（北京时间）</span>
                    <input
                      type="datetime-local"
                      required
                      value={expiryEntry}
                      onChange={(event) => setExpiryEntry(event.currentTarget.value)}
                    />
                    <small>按已经确认的方案填写准确日期和时间；统一按北京时间保存。</small>
                  </label>
                )}
              </fieldset>
              <ReferenceFields
                reference={reference}
                onReference={setReference}
                reason={reason}
                onReason={setReason}
                texts={{
                  reference: "收款凭据或批准单号",
                  referencePlaceholder: "填写本次升级对应的业务单号",
                  referenceNote: "同一单号重试不会再次发放积分，不同业务请使用不同单号。",
                  reason: "升级说明",
                  reasonPlaceholder: "写清已经确认的费用或批准方案，以及调整原因",
                }}
                reasonLength={[3, 1000]}
              />
              <button type="submit" className="button">
                下一步：核对升级方案
              </button>
            </form>
          ) : (
            <p>该会员已是最高套餐，无需升级。</p>
          )}
          {message && (
            <div className="error" role="alert">
              {message}
            </div>
          )}
          <UpgradeHistory history={history} error={historyError} onRetry={rereadHistory} />
        </>
      )}
    </section>
  );
}
