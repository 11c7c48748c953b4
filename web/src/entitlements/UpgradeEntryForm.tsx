import type { FormEvent } from "react";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import {
  allowed_targets,
  BEIJING_TIME,
  format_beijing_second,
  in_force,
  tier_label,
  type UpgradeEntry,
  type UpgradeMember,
} from "./membership_upgrade";
import { ReferenceFields } from "./MembershipPanelParts";

/** What the operator enters for an upgrade: the higher plan, the points given with it, the new
 *  expiry and the business reference. The entry is held by the caller, so it survives the review. */
export function UpgradeEntryForm({
  member,
  entry,
  onEntry,
  now,
  onReview,
}: {
  member: UpgradeMember;
  entry: UpgradeEntry;
  onEntry: (change: Partial<UpgradeEntry>) => void;
  now: number;
  onReview: (event: FormEvent<HTMLFormElement>) => void;
}) {
  const targets = allowed_targets(member.tier);
  const current = in_force(member, now);
  return (
    <form onSubmit={onReview}>
      <fieldset className="recovery-fields">
        <legend>升级到哪个套餐？</legend>
        {targets.length === 1 ? (
          <p>{tier_label(targets[0])}</p>
        ) : (
          <LabeledField label="升级后的套餐">
            <SingleSelect
              value={entry.target || targets[0]}
              onChange={(event) => onEntry({ target: event.target.value })}
            >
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
            value={entry.giftPoints}
            onChange={(event) => onEntry({ giftPoints: event.currentTarget.value })}
          />
          <small>填写新增数量，不是修改成这个余额；不赠送请填 0。</small>
        </label>
      </fieldset>
      <fieldset className="recovery-fields">
        <legend>升级后的会员到期时间</legend>
        {current && (
          <LabeledField label="到期时间处理方式">
            <SingleSelect
              value={entry.keepExpiry ? "keep" : "custom"}
              onChange={(event) => onEntry({ keepExpiry: event.target.value === "keep" })}
            >
              <option value="keep">保持当前到期时间</option>
              <option value="custom">按已确认方案延长时间</option>
            </SingleSelect>
          </LabeledField>
        )}
        {current && entry.keepExpiry ? (
          <p>{format_beijing_second(member.expires) + BEIJING_TIME}</p>
        ) : (
          <label className="field">
            <span>新到期时间（北京时间）</span>
            <input
              type="datetime-local"
              required
              value={entry.expiryEntry}
              onChange={(event) => onEntry({ expiryEntry: event.currentTarget.value })}
            />
            <small>按已经确认的方案填写准确日期和时间；统一按北京时间保存。</small>
          </label>
        )}
      </fieldset>
      <ReferenceFields
        reference={entry.reference}
        onReference={(reference) => onEntry({ reference })}
        reason={entry.reason}
        onReason={(reason) => onEntry({ reason })}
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
  );
}
