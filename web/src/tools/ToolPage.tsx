import { useMemo, useRef, type FormEvent } from "react";
import {
  is_wide_field,
  runtime_status_labels,
  useAccount,
  useBusy,
  useConsent,
  useCurrentTask,
  usePath,
  useProgressStale,
  useRequests,
  useRunOperation,
  useRuntimeStatus,
  useSelectedModule,
  useSelectedProfile,
  useShellOperations,
  useTasks,
} from "../shell";
import { is_ai_consent_current } from "../privacy/request_guards";
import { ActionContext } from "../learning/ActionContext";
import { courseLabel } from "../ui/formatting";
import type { TaskRecord, ToolRecord } from "../results/task_record";
import { is_in_progress, result_status_label } from "../results/task_status";
import { ArrowLeftIcon, ArrowRightIcon } from "../ui/icons";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import { visible_fields } from "../workflow/catalogue/direct_tool_fields";
import { merge_recognized_text } from "./guided_reference";
import { action_waiting, read_action_route } from "./action_route";
import { ScreenshotRecognition } from "./ScreenshotRecognition";
import { missingStoreFields } from "../results/store_fields";
import { field_label, type ToolField } from "./tool_fields";
import { form_fields } from "./tool_operations";
import { TOOL_STATE } from "./tool_session";
import { chosen_course } from "./tool_submission";
import { ToolResultPanel } from "./ToolResultPanel";
import { ToolFieldControl } from "./ToolFieldControl";
import { ToolSteps } from "./ToolSteps";
import { useToolDraft } from "./use_tool_draft";
import { useToolState } from "./use_tool_state";

const SCREENSHOT_KINDS = new Set(["textarea", "account-reference", "video-reference"]);
const LINK_HELP = "当前不自动读取链接或截图内容。";
const LINK_HELP_WITH_SCREENSHOTS = "链接内容仍需自行填写；截图可通过下方入口识别后核对。";

function useSelectedTool(): ToolRecord | null {
  const account = useAccount();
  const id = useSelectedModule();
  const kept = useRef<ToolRecord | null>(null);
  const listed = (account.modules ?? []).find((module) => module.id === id) as ToolRecord | undefined;
  if (listed) kept.current = listed;
  return kept.current?.id === id ? kept.current : null;
}

/** The result of the open task: the polled list's entry when it has one, else the stored record. */
function useShownTask(): TaskRecord | null {
  const current = useCurrentTask();
  const tasks = useTasks();
  if (!current) return null;
  return (tasks ?? []).find((task) => task.id === current.id) ?? (current as TaskRecord);
}

/** The form of one direct tool and its task: fields with their editors, the draft kept on the
 *  service, and the submission. */
export default function ToolPage() {
  const account = useAccount();
  const tool = useSelectedTool();
  if (!tool) return null;
  return <ToolForm key={account.account.id + ":" + tool.id} tool={tool} />;
}

function ToolForm({ tool }: { tool: ToolRecord }) {
  const account = useAccount();
  const status = useRuntimeStatus();
  const labels = runtime_status_labels(status);
  const profileId = useSelectedProfile();
  const path = usePath();
  const busy = useBusy();
  const stale = useProgressStale();
  const consent = useConsent();
  const { long_shell_request } = useRequests();
  const runOperation = useRunOperation();
  const { submit_tool_task, request_back, retry_tool_refresh, go_to_view } = useShellOperations();
  const task = useShownTask();
  const [seed] = useToolState(TOOL_STATE.seed);
  const [course, setCourse] = useToolState(TOOL_STATE.course);
  const [showForm] = useToolState(TOOL_STATE.showForm);
  const [pending] = useToolState(TOOL_STATE.pending);
  const [actionLoaded, setActionLoaded] = useToolState(TOOL_STATE.actionLoaded);
  const [refreshHint] = useToolState(TOOL_STATE.refreshHint);

  const memberId = account.account.role === "member" ? account.account.id : "";
  const fields = useMemo<ToolField[]>(() => form_fields(tool), [tool]);
  const draft = useToolDraft({ accountId: memberId, profileId, toolId: tool.id, fields, seed });

  const profile = (account.profiles ?? []).find((entry) => entry.id === profileId) as
    { id: string; name?: unknown; data?: unknown } | undefined;
  const missing = missingStoreFields(profile?.data);
  const courses = (account.courseChoices ?? []) as Array<{
    id: string;
    title?: unknown;
    starts?: unknown;
    display_marker?: unknown;
  }>;
  const actionRoute = read_action_route(path);
  const actionWaiting = action_waiting(path, actionLoaded);
  const chosenCourse = chosen_course(course, courses);
  const completed = task?.status === "completed";
  const running = is_in_progress(task?.status);
  const generation = tool.generation ?? undefined;
  const screenshots = status?.screenshotRecognition === true && tool.allowed === true && tool.enabled === true;
  const canStartJob = generation?.available === true && is_ai_consent_current(consent.record);

  const submitDisabled =
    pending ||
    running ||
    actionWaiting ||
    busy ||
    !draft.ready ||
    tool.allowed === false ||
    tool.enabled === false ||
    generation?.available === false ||
    missing.length > 0;

  let submitLabel = (
    <>
      {task?.status === "failed" ? "按上方填写重新提交" : labels.submit}
      <ArrowRightIcon aria-hidden="true" width={18} height={18} />
    </>
  );
  const spinner = <span className="button-spinner" aria-hidden="true" />;
  if (pending) submitLabel = <>{spinner} 正在提交，请稍候</>;
  else if (running && stale) submitLabel = <>等待重新读取进度</>;
  else if (running)
    submitLabel = (
      <>
        {spinner} {result_status_label(task?.status)}，请稍候
      </>
    );

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    void submit_tool_task();
  };

  const apply_screenshot = (field: ToolField) => (text: string) =>
    draft.book.set_input((values) => {
      const current = values[field.name] ?? "";
      const merged =
        field.type === "account-reference" || field.type === "video-reference"
          ? merge_recognized_text(field.type, current, text)
          : current === ""
            ? text
            : current + "\n\n" + text;
      return { ...values, [field.name]: merged };
    });

  return (
    <>
      <ToolSteps completed={completed} />
      <button type="button" className="back" onClick={request_back}>
        <ArrowLeftIcon aria-hidden="true" width={17} height={17} />
        返回首页
      </button>
      <div className="page-heading">
        <h1>{tool.name ?? tool.id}</h1>
        {tool.description ? <p>{tool.description}</p> : null}
        <span className="tag">{`${tool.points ?? 0} ${labels.points} / 次`}</span>
      </div>
      {actionRoute ? (
        <ActionContext
          actionId={actionRoute.actionId}
          toolId={actionRoute.toolId}
          onLoading={() => setActionLoaded("")}
          onLoaded={(enrollmentId) => {
            setCourse(enrollmentId);
            setActionLoaded(path);
          }}
        />
      ) : null}
      <div className={completed ? "tool-layout has-result" : "tool-layout"}>
        <section className="panel tool-input" hidden={completed && !showForm} aria-labelledby="tool-input-heading">
          <h2 id="tool-input-heading">这次想完成什么</h2>
          <LabeledField label="使用的经营资料">
            <p>{typeof profile?.name === "string" && profile.name !== "" ? profile.name : "当前经营资料"}</p>
          </LabeledField>
          {missing.length > 0 ? (
            <div className="profile-required" role="status">
              <strong>先补齐门店资料，再提交</strong>
              <p>{"还需填写：" + missing.join("、") + "。"}</p>
              <button
                type="button"
                className="button secondary"
                disabled={busy || !draft.ready}
                onClick={() =>
                  void runOperation(
                    async () => {
                      await draft.book.flush();
                      go_to_view("profile");
                    },
                    "",
                    false,
                  )
                }
              >
                去填写门店资料
              </button>
              <small>这页已填写的内容会保留，保存资料后可返回继续。</small>
            </div>
          ) : null}
          <form onSubmit={submit} aria-label={tool.name ?? tool.id}>
            {courses.length > 0 ? (
              <LabeledField label="成果归入课程">
                <SingleSelect
                  value={chosenCourse}
                  disabled={actionWaiting}
                  onChange={(event) => setCourse(event.target.value)}
                >
                  <option value="">不归入课程，仅保存在我的成果</option>
                  {courses.map((choice) => (
                    <option key={choice.id} value={choice.id}>
                      {courseLabel(choice)}
                    </option>
                  ))}
                </SingleSelect>
                <small>
                  选择后，成功成果会自动归入这次课程的对应章节，并向负责这次课程的讲师和助教开放。仍使用普通工具积分。
                </small>
              </LabeledField>
            ) : null}
            <fieldset className="tool-draft-fields" disabled={!draft.ready}>
              {visible_fields(fields, draft.input).map((field) => {
                const label = field_label(field);
                const help =
                  field.help && status?.screenshotRecognition === true
                    ? field.help.replaceAll(LINK_HELP, LINK_HELP_WITH_SCREENSHOTS)
                    : field.help;
                return (
                  <LabeledField
                    key={field.name}
                    label={label}
                    className={is_wide_field(field) ? "cv-wide-field" : undefined}
                  >
                    <ToolFieldControl
                      field={field}
                      label={label}
                      values={draft.input}
                      onValue={(text) => draft.book.set_input((values) => ({ ...values, [field.name]: text }))}
                    />
                    {help ? <small>{help}</small> : null}
                    {screenshots && SCREENSHOT_KINDS.has(field.type ?? "") ? (
                      <ScreenshotRecognition
                        key={[account.account.id, profileId, tool.id, field.name].join(":")}
                        scope={{ accountId: account.account.id, profileId, moduleId: tool.id, field: field.name }}
                        label={field.label ?? field.name}
                        value={draft.input[field.name] ?? ""}
                        canStart={canStartJob}
                        request={long_shell_request}
                        onApply={apply_screenshot(field)}
                      />
                    ) : null}
                  </LabeledField>
                );
              })}
            </fieldset>
            <p className="draft-status" role="status">
              {draft.status}
              {draft.offersRetry ? (
                <button type="button" onClick={() => void draft.book.retry()}>
                  {draft.retryLabel}
                </button>
              ) : null}
            </p>
            <div className="form-footer">
              <small>{labels.notice + "成功保存后结算，失败释放原额度。"}</small>
              {generation?.available === false ? <p role="status">{generation.reason}</p> : null}
              <button type="submit" className="button" disabled={submitDisabled}>
                {submitLabel}
              </button>
            </div>
          </form>
          {tool.allowed === false ? (
            <p className="warning">当前套餐或会员期限不允许使用，可到“会员与积分”兑换测试码。</p>
          ) : null}
        </section>
        {task ? <ToolResultPanel task={task} tool={tool} course={chosenCourse} /> : null}
      </div>
      {refreshHint ? (
        <div className="account-setup" role="status">
          <p>{refreshHint}</p>
          <button type="button" className="text-button" onClick={() => void retry_tool_refresh()}>
            重新读取
          </button>
        </div>
      ) : null}
    </>
  );
}
