import { useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import {
  allowed_targets,
  BEIJING_TIME,
  check_upgrade,
  format_beijing_second,
  in_force,
  read_pending_upgrade,
  tier_label,
  upgradable_members,
  type UpgradeAccount,
  type UpgradeEntry,
} from "./membership_upgrade";
import { UpgradeEntryForm } from "./UpgradeEntryForm";
import { UpgradeHistory } from "./UpgradeHistory";
import { UpgradePlanReview } from "./UpgradePlanReview";
import { UpgradeSaved } from "./UpgradeSaved";
import { useUpgradeHistory } from "./useUpgradeHistory";
import { useUpgradeSubmission } from "./useUpgradeSubmission";

const EMPTY_ENTRY: UpgradeEntry = {
  target: "",
  keepExpiry: true,
  expiryEntry: "",
  giftPoints: "0",
  reference: "",
  reason: "",
};

/** Headquarters raise a member's plan under the points model, tied to a business reference;
 *  the plan is kept in the page's storage before it is sent and re-checked after a lost reply. */
export function MembershipUpgradePanel({
  operatorId,
  accounts,
  request,
  reload,
}: {
  operatorId: string;
  accounts: readonly UpgradeAccount[];
  request: RequestFunction;
  reload: () => Promise<void>;
}) {
  const [restored] = useState(() => read_pending_upgrade(operatorId));
  const [memberId, setMemberId] = useState(restored?.accountId ?? "");
  const [entry, setEntry] = useState(EMPTY_ENTRY);
  const history = useUpgradeHistory(request, memberId);
  const submission = useUpgradeSubmission({ operatorId, restored, request, reload, onRecorded: history.reread });
  const { plan, receipt, running, uncertain } = submission;

  const active = upgradable_members(accounts);
  const member = accounts.find((account) => account.id === memberId && account.role === "member");

  const choose = (id: string) => {
    setMemberId(id);
    const chosen = accounts.find((account) => account.id === id);
    setEntry({ ...EMPTY_ENTRY, keepExpiry: chosen ? in_force(chosen, Date.now()) : false });
    submission.clear();
  };

  const review = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!member) return;
    submission.review(check_upgrade(member, entry, Date.now()));
  };

  const locked = running || uncertain;
  const now = Date.now();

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
                BEIJING_TIME +
                (in_force(member, now) ? "" : " · 当前未生效或已到期")}
            </p>
            <button type="button" className="text-button" disabled={locked} onClick={() => void submission.refresh()}>
              更新会员资料
            </button>
          </div>
          {receipt ? (
            <UpgradeSaved receipt={receipt} />
          ) : plan ? (
            <UpgradePlanReview
              plan={plan}
              confirmed={submission.confirmed}
              onConfirmed={submission.setConfirmed}
              running={running}
              uncertain={uncertain}
              onSubmit={() => void submission.submit(plan)}
              onBack={submission.back}
              onRecheck={() => void submission.recheck(plan)}
            />
          ) : allowed_targets(member.tier).length > 0 ? (
            <UpgradeEntryForm
              member={member}
              entry={entry}
              onEntry={(change) => setEntry((held) => ({ ...held, ...change }))}
              now={now}
              onReview={review}
            />
          ) : (
            <p>该会员已是最高套餐，无需升级。</p>
          )}
          {submission.message && (
            <div className="error" role="alert">
              {submission.message}
            </div>
          )}
          <UpgradeHistory history={history.history} error={history.error} onRetry={history.reread} />
        </>
      )}
    </section>
  );
}
