import { BusinessProfileFields, unconfirmed_profile_fields, type BusinessProfile } from "../catalogue/business_profile";
import { PlatformLabels } from "../api/labels";
import type { WorkflowScope } from "../api/records";
import { scope_key } from "../api/workflow_records";
import { ProfileFactConfirmForm } from "../steps/ProfileFactConfirmForm";
import { useGuidedPage } from "./page_context";
import { ScopeSelect } from "./ScopeSelect";

const COST_SCOPE_PREFIX = "actual-cost:";

const platform_label = (scope: WorkflowScope) => PlatformLabels[scope.platform] ?? scope.platform;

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
  // The scope cannot change under a running operation or a shown workflow.
  const selectLocked = locked || mode === "result";
  const chosenKey = scope ? scope_key(scope) : "";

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
      <section className="r1-context">
        <div className="r1-context-row">
          <ScopeSelect
            label="本次目标平台"
            ariaLabel="本次目标平台"
            placeholder="请选择目标平台"
            scopes={catalog.scopes.filter((entry) => entry.platformAccountId.startsWith(COST_SCOPE_PREFIX))}
            optionText={platform_label}
            value={chosenKey}
            disabled={selectLocked}
            onChoose={choose}
          />
          <span className="r1-positioning">
            经营资料版本 {catalog.businessProfile ? catalog.businessProfile.version : "待读取"}
          </span>
          <button type="button" className="text-button" disabled={locked} onClick={page.openBusinessProfile}>
            查看或修改经营资料
          </button>
        </div>
        <p className="muted">
          所有公开工具使用同一份已付成本额度。修改经营资料后，新任务读取最新版本；旧成果保留原资料快照。
        </p>
      </section>
    );
  }

  const editable = scope?.canEditProfile === true;
  const unconfirmed = scope ? unconfirmed_profile_fields(scope.profile, scope.confirmedProfileFields).length : 0;
  const serviceCount = capability?.startsWith("V") ? catalog.balances.serviceRemaining[capability] : undefined;
  const toggleProfile = () => setProfileOpen((held) => !held);
  return (
    <section className="r1-context">
      <div className="r1-context-row">
        <ScopeSelect
          label="门店与平台账号"
          ariaLabel="当前门店与平台账号"
          placeholder="请选择授权账号"
          scopes={catalog.scopes}
          optionText={(entry) => entry.profileName + " · " + platform_label(entry)}
          value={chosenKey}
          disabled={selectLocked}
          onChoose={choose}
        />
        {scope ? (
          <span className="r1-positioning">{scope.positioningVersion ? "定位已确认" : "定位待确认"}</span>
        ) : null}
        {editable ? (
          <button type="button" className="text-button" disabled={locked} onClick={toggleProfile}>
            {profileOpen ? "收起门店资料" : "核对门店资料"}
          </button>
        ) : null}
        <details className="r1-usage">
          <summary>次数与服务</summary>
          <div className="r1-options">
            <span>剩余体验：{count_text(catalog.balances.trialRemaining)}</span>
            <span>完整流程可用：{count_text(catalog.balances.workflowRemaining)}</span>
            {capability?.startsWith("V") ? <span>本项服务可用：{count_text(serviceCount)}</span> : null}
          </div>
        </details>
      </div>
      {mode === "home" && editable ? (
        <div className="r1-mobile-profile-entry">
          <div>
            <strong>当前门店资料</strong>
            <small>{unconfirmed > 0 ? `还需确认 ${unconfirmed} 项资料` : "已可在此核对和更新"}</small>
          </div>
          <button type="button" className="text-button" disabled={locked} onClick={toggleProfile}>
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
