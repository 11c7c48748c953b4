// The shell's direct-tool operations: opening a tool (with or without a hand-over from a
// result), and submitting the form's task so that an unchanged resubmission reuses its key.
import { error_message } from "../native/request_error";
import type { TaskRecord, ToolRecord } from "../results/task_record";
import { is_in_progress } from "../results/task_status";
import {
  account_id_of,
  type AccountRecords,
  current_route_path,
  read_task_list,
  type ShellCore,
  type ShellOperationFactory,
  type ShellState,
} from "../shell";
import { action_path, action_waiting } from "./action_route";
import { create_tool_task, fetch_tool_draft } from "./tools_api";
import { ToolDraftBook } from "./tool_drafts";
import {
  draft_conflicts_with_prefill,
  read_tool_fields,
  upgrade_reference_fields,
  type ToolField,
  type ToolValues,
} from "./tool_fields";
import { TOOL_STATE, TOOL_STATE_INITIAL, type ReplaceQuestion, type ToolStateValues } from "./tool_session";
import { submission_key, task_body, type SubmissionMemory } from "./tool_submission";

const TEXT_NOT_CONNECTED = "开发中：此工具尚未接入";
const TEXT_DRAFT_FIRST = "本次尚未提交生成任务。请先处理填写框下方的草稿提示，保存成功后再提交。";
const TEXT_SUBMITTED = "已提交";
const TEXT_REFRESH_FAILED = "任务已创建，但页面数据暂未刷新：";

export interface ReviseRequest {
  sourceId: string;
  instruction: string;
}

declare module "../shell" {
  interface ShellOperations {
    /** Shows a tool's form; with a source result the prefill is handed to its draft. */
    open_tool: (tool: ToolRecord, prefill?: ToolValues, source?: TaskRecord, expectedVersion?: number) => void;
    /** A learning action's tool: a fresh form on the action's route, its tasks filed under the
     *  enrolment. */
    open_action_tool: (tool: ToolRecord, actionId: string, enrollmentId: string) => void;
    /** The hand-over from a result, the directory or a learning action to a tool. */
    continue_with_tool: (tool: ToolRecord, prefill?: ToolValues, source?: TaskRecord) => Promise<void>;
    /** The form's submit, or a revision of a result of the selected tool. */
    submit_tool_task: (revise?: ReviseRequest) => Promise<void>;
    /** The draft-replacement question answered. */
    answer_draft_replacement: (replace: boolean) => void;
    /** Reads the task list and the account again after a creation whose refresh failed. */
    retry_tool_refresh: () => Promise<void>;
    /** The drafts of the tool form. */
    tool_drafts: ToolDraftBook;
  }
}

export function read_tool_state<K extends keyof ToolStateValues>(state: ShellState, key: K): ToolStateValues[K] {
  const scoped = state.records.scoped;
  return (Object.hasOwn(scoped, key) ? scoped[key] : TOOL_STATE_INITIAL[key]) as ToolStateValues[K];
}

function set_records(core: ShellCore, change: (records: AccountRecords) => Partial<AccountRecords>) {
  core.state.set(({ records }) => ({ records: { ...records, ...change(records) } }));
}

function set_tool_state<K extends keyof ToolStateValues>(core: ShellCore, key: K, value: ToolStateValues[K]) {
  set_records(core, ({ scoped }) => ({ scoped: { ...scoped, [key]: value } }));
}

/** The selected tool's fields as the form shows them. */
export function form_fields(tool: ToolRecord): ToolField[] {
  return upgrade_reference_fields(tool.id, read_tool_fields(tool.fields));
}

export const tool_operation_factory: ShellOperationFactory = (core) => {
  const book = new ToolDraftBook({
    request: () => core.requests.shell_request,
    setPageError: core.setPageError,
    writeClipboard: (text) => navigator.clipboard.writeText(text),
  });
  const account = () => account_id_of(core.state.get());
  book.set_account(account());
  core.state.subscribe(() => book.set_account(account()));
  core.registerAccountReset(() => book.forget());
  for (const step of ["before-home", "before-sign-out", "before-update"] as const) {
    core.registerStep(step, () => book.flush(true), "tool-drafts");
  }
  core.registerLeaveCheck(() => book.has_unsaved());

  let handing_over = false;
  let last: SubmissionMemory | null = null;
  // The record last selected stays in use when a newer snapshot no longer lists it.
  let selected: ToolRecord | null = null;

  const content_mode = () => core.state.get().snapshot?.newTaskRoute === "prompt-r1";

  const selected_tool = (): ToolRecord | null => {
    const state = core.state.get();
    const id = state.records.selectedModule;
    const listed = (state.snapshot?.modules ?? []).find((module) => module.id === id) as ToolRecord | undefined;
    if (listed) selected = listed;
    return selected?.id === id ? selected : null;
  };

  const open_tool = (tool: ToolRecord, prefill: ToolValues = {}, source?: TaskRecord, expectedVersion?: number) => {
    if (content_mode()) {
      core.navigate("/prompt-r1");
      return;
    }
    core.state.set(({ records }) => ({ records: { ...records, ledger: { ...records.ledger, opened: false } } }));
    if (source) {
      const profileId = typeof source.profile_id === "string" ? source.profile_id : "";
      set_records(core, (records) => ({
        selectedProfile: profileId,
        scoped: {
          ...records.scoped,
          [TOOL_STATE.seed]: {
            nonce: crypto.randomUUID(),
            profileId,
            moduleId: tool.id,
            input: prefill,
            sourceId: source.id,
            ...(expectedVersion === undefined ? {} : { expectedVersion }),
          },
        },
      }));
    } else {
      set_tool_state(core, TOOL_STATE.seed, null);
    }
    selected = tool;
    set_records(core, (records) => ({
      selectedModule: tool.id,
      currentTask: null,
      scoped: { ...records.scoped, [TOOL_STATE.showForm]: false },
    }));
    core.state.set({ view: "tool" });
    core.navigate("/tools/" + encodeURIComponent(tool.id));
    core.setPageError("");
  };

  const open_action_tool = (tool: ToolRecord, actionId: string, enrollmentId: string) => {
    open_tool(tool);
    if (content_mode()) return;
    set_tool_state(core, TOOL_STATE.course, enrollmentId);
    core.navigate(action_path(tool.id, actionId), { replace: true });
  };

  const continue_with_tool = async (tool: ToolRecord, prefill: ToolValues = {}, source?: TaskRecord) => {
    if (content_mode()) {
      core.navigate("/prompt-r1");
      return;
    }
    if (tool.generation?.available === false) {
      core.setPageError(tool.generation.reason || TEXT_NOT_CONNECTED);
      return;
    }
    if (!source) {
      open_tool(tool, prefill);
      return;
    }
    if (handing_over) return;
    handing_over = true;
    try {
      const asker = account();
      await book.flush(true);
      if (account() !== asker) return;
      const profileId = typeof source.profile_id === "string" ? source.profile_id : "";
      if (Object.keys(prefill).length === 0) {
        set_records(core, () => ({ selectedProfile: profileId }));
        open_tool(tool);
        return;
      }
      const existing = await fetch_tool_draft(core.requests.shell_request, profileId, tool.id);
      if (account() !== asker) return;
      if (draft_conflicts_with_prefill(existing, prefill, source.id, form_fields(tool))) {
        const question: ReplaceQuestion = { accountId: asker, target: tool, prefill, source, existing };
        set_tool_state(core, TOOL_STATE.replaceQuestion, question);
      } else {
        open_tool(tool, prefill, source, existing.version);
      }
    } catch (failure) {
      core.setPageError(error_message(failure));
    } finally {
      handing_over = false;
    }
  };

  const answer_draft_replacement = (replace: boolean) => {
    const question = read_tool_state(core.state.get(), TOOL_STATE.replaceQuestion);
    set_tool_state(core, TOOL_STATE.replaceQuestion, null);
    if (replace && question && question.accountId === account()) {
      open_tool(question.target, question.prefill, question.source, question.existing.version);
    }
  };

  const refresh_after_creation = async () => {
    const asker = account();
    try {
      const tasks = read_task_list(await core.requests.shell_request("/tasks"));
      if (account() !== asker) return;
      set_records(core, () => ({ tasks }));
      await core.reloadAccount();
      set_tool_state(core, TOOL_STATE.refreshHint, "");
    } catch (failure) {
      if (account() === asker)
        set_tool_state(core, TOOL_STATE.refreshHint, TEXT_REFRESH_FAILED + error_message(failure));
    }
  };

  const submit_tool_task = async (revise?: ReviseRequest) => {
    const tool = selected_tool();
    if (!tool) return;
    if (tool.generation?.available === false) {
      core.setPageError(tool.generation.reason ?? "");
      return;
    }
    const state = core.state.get();
    if (action_waiting(current_route_path(), read_tool_state(state, TOOL_STATE.actionLoaded))) return;
    if (read_tool_state(state, TOOL_STATE.pending) || is_in_progress(state.records.currentTask?.status)) return;
    set_tool_state(core, TOOL_STATE.pending, true);
    try {
      const draft = book.snapshot();
      const body = task_body({
        tool,
        fields: form_fields(tool),
        profileId: state.records.selectedProfile,
        values: draft.input,
        draftSourceId: draft.sourceId,
        chosenCourse: read_tool_state(state, TOOL_STATE.course),
        courseChoices: state.snapshot?.courseChoices ?? [],
        revise,
      });
      last = submission_key(last, body, state.records.tasks ?? [], () => crypto.randomUUID());
      const key = last.key;
      const created = await core.runOperation(
        async () => {
          try {
            await book.flush();
          } catch {
            throw new Error(TEXT_DRAFT_FIRST);
          }
          const task = await create_tool_task(core.requests.shell_request, body, key);
          set_records(core, (records) => ({
            currentTask: task,
            scoped: { ...records.scoped, [TOOL_STATE.showForm]: false, [TOOL_STATE.refreshHint]: "" },
          }));
          return task;
        },
        TEXT_SUBMITTED,
        false,
      );
      // The task exists once created: a failed refresh is told apart, never as a failed submission.
      if (created) await refresh_after_creation();
    } finally {
      set_tool_state(core, TOOL_STATE.pending, false);
    }
  };

  return {
    open_tool,
    open_action_tool,
    continue_with_tool,
    submit_tool_task,
    answer_draft_replacement,
    retry_tool_refresh: refresh_after_creation,
    tool_drafts: book,
  };
};
