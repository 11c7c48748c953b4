import { BusinessProfileFields, unconfirmed_profile_fields, type BusinessProfile } from "../catalogue/business_profile";
import { PlatformLabels } from "../api/labels";
import type { WorkflowScope } from "../api/records";
import { scope_key } from "../api/workflow_records";
import { ProfileFactConfirmForm } from "../steps/ProfileFactConfirmForm";
import { useGuidedPage } from "./page_context";

const COST_SCOPE_PREFIX = "actual-cost:";

const count_text = (value: number | undefined) => (value === undefined ? "未配置" : String(value));

interface Props {
  mode: "home" | "tool" | "result";
  capability: string | null;
  clearCapability: () => void;
  profileOpen: boolean;
  setProfileOpen: (open: boolean | ((held: boolean) => boolean)) => void;
}

/** The store and platform account the page works in, with its profile confirmation. */
export function ScopeSection({ mode, capability, clearCapability, profileOpen, setProfileOpen }: Props) {
  const page = useGuidedPage();
  const { catalog, scope, costBilling, locked } = page;
  if (!catalog) return null;
  const workflowShown = mode === "result";

  const choose = (key: string) => {
    const next = catalog.scopes.find((entry) => scope_key(entry) === key);
    if (!next) return;
    clearCapability();
    setProfileOpen(false);
    page.loadCatalog(next).catch(() => undefined);
  };

  // The body is fixed when the member saves, so a re-check sends this very request again.
  const saveProfile = (edited: BusinessProfile, current: WorkflowScope) => {
    const body = {
      profileId: current.profileId,
      platformAccountId: current.platformAccountId,
      expectedVersion: current.profileVersion,
      idem: crypto.randomUUID(),
      profile: edited,
      confirmedProfileFields: BusinessProfileFields.map((row) => row.key),
    };
    return page.run(async () => {
      const saved = await page.api.saveProfile(body);
      if (page.isOpen()) page.setScope(saved);
    });
  };

  if (costBilling) {
    return (
      <section className="panel r1-scope">
        <label className="r1-field">
          <span>本次目标平台</span>
          <select
            aria-label="本次目标平台"
            value={scope ? scope_key(scope) : ""}
            disabled={locked || workflowShown}
            onChange={(event) => choose(event.target.value)}
          >
            <option value="">请选择目标平台</option>
            {catalog.scopes
              .filter((entry) => entry.platformAccountId.startsWith(COST_SCOPE_PREFIX))
              .map((entry) => (
                <option key={scope_key(entry)} value={scope_key(entry)}>
                  {PlatformLabels[entry.platform] ?? entry.platform}
                </option>
              ))}
          </select>
        </label>
        <p>经营资料版本 {catalog.businessProfile ? catalog.businessProfile.version : "待读取"}</p>
        <button type="button" className="text-button" disabled={locked} onClick={page.openBusinessProfile}>
          查看或修改经营资料
        </button>
        <p className="muted">
          所有公开工具使用同一份已付成本额度。修改经营资料后，新任务读取最新版本；旧成果保留原资料快照。
        </p>
      </section>
    );
  }

  const editable = scope?.canEditProfile === true;
  const unconfirmed = scope ? unconfirmed_profile_fields(scope.profile, scope.confirmedProfileFields).length : 0;
  const serviceCount = capability?.startsWith("V") ? catalog.balances.serviceRemaining[capability] : undefined;
  return (
    <section className="panel r1-scope">
      <div className="r1-context-row">
        <label className="r1-field">
          <span>门店与平台账号</span>
          <select
            aria-label="当前门店与平台账号"
            value={scope ? scope_key(scope) : ""}
            disabled={locked || workflowShown}
            onChange={(event) => choose(event.target.value)}
          >
            <option value="">请选择授权账号</option>
            {catalog.scopes.map((entry) => (
              <option key={scope_key(entry)} value={scope_key(entry)}>
                {entry.profileName} · {PlatformLabels[entry.platform] ?? entry.platform}
              </option>
            ))}
          </select>
        </label>
        {scope ? (
          <span className="r1-positioning">{scope.positioningVersion ? "定位已确认" : "定位待确认"}</span>
        ) : null}
      </div>
      {editable ? (
        <button type="button" className="text-button" disabled={locked} onClick={() => setProfileOpen((held) => !held)}>
          {profileOpen ? "收起门店资料" : "核对门店资料"}
        </button>
      ) : null}
      <details className="r1-balances">
        <summary>次数与服务</summary>
        <p>剩余体验：{count_text(catalog.balances.trialRemaining)}</p>
        <p>完整流程可用：{count_text(catalog.balances.workflowRemaining)}</p>
        {capability?.startsWith("V") ? <p>本项服务可用：{count_text(serviceCount)}</p> : null}
      </details>
      {mode === "home" && editable ? (
        <div className="r1-profile-compact">
          <strong>当前门店资料</strong>
          <p>{unconfirmed > 0 ? `还需确认 ${unconfirmed} 项资料` : "已可在此核对和更新"}</p>
          <button
            type="button"
            className="text-button"
            disabled={locked}
            onClick={() => setProfileOpen((held) => !held)}
          >
            {profileOpen ? "收起资料" : "查看与核对"}
          </button>
        </div>
      ) : null}
      {profileOpen && editable && scope ? (
        <ProfileFactConfirmForm
          key={scope_key(scope) + "#" + scope.profileVersion}
          profile={scope.profile}
          pending={locked}
          onSave={(edited) => saveProfile(edited, scope)}
        />
      ) : null}
    </section>
  );
}
