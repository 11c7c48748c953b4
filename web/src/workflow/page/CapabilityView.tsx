import { allowed_modes, CapabilityGroups, find_capability } from "../catalogue/capabilities";
import { BusinessProfileFields, unconfirmed_profile_fields } from "../catalogue/business_profile";
import { CapabilityInputForm } from "../form/CapabilityInputForm";
import { build_task_body, type GuidedTaskBody } from "../form/task_body";
import { form_draft_key, type CapabilityInput } from "../form/value_rules";
import type { FormValues, OfferedAccount } from "../fields/values";
import { CostModeLabels, ModeLabels, PlatformLabels, BillingTexts } from "../api/labels";
import type { WorkflowScope } from "../api/records";
import { scope_key } from "../api/workflow_records";
import { TaskModeSelect } from "../picker/TaskModeSelect";
import { useTaskCreation } from "./use_task_creation";
import { useGuidedPage } from "./page_context";

interface Props {
  capability: string;
  moduleId: string;
  mode: string;
  setMode: (mode: string) => void;
  select: (id: string) => void;
}

const MODE_NOTES: Readonly<Record<string, string>> = {
  workflow: "本次交付选题、选定口播、分镜、封面文字与发布方案；全部约定内容完成并保存后计 1 次。",
  weekly: "本周约定的发布日内容全部完成并保存后计 1 次，中间成果保留。",
  service: "AI 内容先作为待审核初稿，顾问审核与客户确认后结算本项服务。",
  first_positioning: "首次生成一套偏转化定位，确认后才生效。",
};
const TEXT_OTHER_MODE_NOTE = "按已有权限使用；免费单项任务提交后也需排队处理。";
const TEXT_DRAFT_NOTE =
  "未提交填写会在本次登录的页面切换中保留；刷新或退出后请重新核对。提交并保存的任务和步骤可从成果中找回。";
const TEXT_STORED_REASON = "上次提交结果尚未确认，请先按原请求核对。";
const TEXT_NO_MODE = "当前账号暂无可用任务方式。";

const heading_of = (id: string) => (id === "E01" ? "首次完整定位" : (find_capability(id)?.name ?? id));

function offered_accounts(scopes: readonly WorkflowScope[]): OfferedAccount[] {
  return scopes.map((entry) => ({
    accountId: entry.platformAccountId,
    name: entry.profileName,
    platform: entry.platform,
    platformLabel: PlatformLabels[entry.platform] ?? entry.platform,
    accountType: entry.profile.accountType ?? "",
  }));
}

function form_defaults(scope: WorkflowScope | null, cost: boolean): FormValues {
  if (!cost || !scope) return {};
  const defaults: FormValues = {};
  for (const key of ["industry", "city", "primaryServices", "targetAudience", "conversionGoal"] as const) {
    if (typeof scope.profile[key] === "string") defaults[key] = scope.profile[key];
  }
  if (scope.profile.industry) defaults.industryOrKeyword = scope.profile.industry;
  return defaults;
}

/** One capability's panel: mode, notes and form; a start is sent once and kept until known. */
export function CapabilityView({ capability, moduleId, mode, setMode, select }: Props) {
  const page = useGuidedPage();
  const { catalog, scope, costBilling, locked, accountId, memory } = page;
  const access = catalog?.tools.find((tool) => tool.id === capability);
  const modes = allowed_modes(access);
  const modeUsable = modes.includes(mode);
  const accountKey = costBilling && scope ? `${accountId}:${scope.profileVersion}` : accountId;
  const draftKey = accountId && scope ? form_draft_key(accountKey, scope, capability, mode, null) : null;
  const stored = draftKey ? memory.pendingCreates[draftKey] : undefined;
  const send = useTaskCreation();

  const unconfirmed = costBilling
    ? []
    : scope
      ? unconfirmed_profile_fields(scope.profile, scope.confirmedProfileFields)
      : [...BusinessProfileFields];
  const entry = find_capability(capability);
  const module = CapabilityGroups.flatMap((group) => group.modules).find((candidate) => candidate.id === moduleId);
  const siblings = module && module.tools.length > 1 ? module.tools.filter((id) => id !== capability) : [];

  const disabledReason = (() => {
    if (stored) return TEXT_STORED_REASON;
    if (catalog && !catalog.library) return "新内容服务尚未启用。";
    if (!scope) return "请先选择授权账号。";
    if (!costBilling && mode === "first_positioning" && unconfirmed.length > 0) return "请先补齐并确认门店资料。";
    if (!modeUsable) return access?.reason || TEXT_NO_MODE;
    if (!costBilling && entry?.positioning === "required" && !scope.positioningVersion) {
      return "请先生成并确认本账号的完整定位。";
    }
    return undefined;
  })();

  const submit = async (input: CapabilityInput) => {
    if (!scope || !modeUsable || stored || !draftKey || page.locked) return;
    const body: GuidedTaskBody = build_task_body({
      toolId: capability,
      mode,
      scope: { ...scope },
      capabilityInput: input,
      costBilling,
      idem: crypto.randomUUID(),
    });
    memory.setPendingCreates((held) => ({ ...held, [draftKey]: body }));
    await send(body, draftKey, false);
  };

  return (
    <section className="panel r1-tool-panel">
      <h2>{heading_of(capability)}</h2>
      {siblings.length > 0 ? (
        <details className="r1-tool-switch">
          <summary>切换其他任务</summary>
          <div className="r1-tool-switch-options" role="group" aria-label="同类任务">
            {siblings.map((id) => {
              const usable = allowed_modes(catalog?.tools.find((tool) => tool.id === id)).length > 0;
              return (
                <button
                  key={id}
                  type="button"
                  className="r1-tool-switch-option"
                  disabled={locked || !usable}
                  onClick={() => select(id)}
                >
                  <span>{heading_of(id)}</span>
                  {usable ? null : <small>暂不可用</small>}
                </button>
              );
            })}
          </div>
        </details>
      ) : null}
      {(capability === "E01" || capability === "M02") && unconfirmed.length > 0 ? (
        <p className="r1-callout">
          首次完整定位前还需确认：{unconfirmed.map((row) => row.label).join("、")}。保存完整资料后再明确启动。
        </p>
      ) : null}
      <TaskModeSelect
        access={access}
        mode={mode}
        disabled={locked}
        onChange={setMode}
        labels={costBilling ? CostModeLabels : ModeLabels}
      />
      {modes.length > 0 ? (
        <p className="muted">{costBilling ? BillingTexts.cost.taskNote : (MODE_NOTES[mode] ?? TEXT_OTHER_MODE_NOTE)}</p>
      ) : null}
      <p className="muted r1-draft-note-desktop">{TEXT_DRAFT_NOTE}</p>
      <details className="r1-draft-note-mobile">
        <summary>填写与保存说明</summary>
        <p>{TEXT_DRAFT_NOTE}</p>
      </details>
      {stored && draftKey && !page.unknown ? (
        <div className="r1-callout" role="status">
          <strong>上次提交结果尚未确认</strong>
          <p>请按原请求核对，勿再建同一任务。</p>
          <button
            type="button"
            className="button secondary"
            disabled={page.pending}
            onClick={() => void send(stored, draftKey, true).catch(() => undefined)}
          >
            按原请求核对结果
          </button>
        </div>
      ) : null}
      <CapabilityInputForm
        key={[scope ? scope_key(scope) : "", capability, mode, costBilling ? scope?.profileVersion : ""].join("|")}
        toolId={capability}
        matrixAccounts={offered_accounts(costBilling ? (scope ? [scope] : []) : (catalog?.scopes ?? []))}
        costBilling={costBilling}
        initialValues={(draftKey ? memory.formDrafts[draftKey] : undefined) ?? form_defaults(scope, costBilling)}
        onDraftChange={(values) => {
          if (draftKey) memory.setFormDrafts((held) => ({ ...held, [draftKey]: values }));
        }}
        pending={locked}
        disabledReason={disabledReason}
        onSubmit={submit}
      />
    </section>
  );
}
