// The conversation page's state and operations, outside React so that the ordering of replies
// and the pending-record rules are one piece of plain code: reads ordered by tickets, at most one
// send or start and one confirmation at a time, every write kept in sessionStorage before it
// leaves and forgotten only once its outcome is known.
import { error_message, is_outcome_unknown } from "../native/request_error";
import { changed_fields } from "../shell/store/keep_unchanged";
import type { CatalogSnapshot, WorkflowRecord } from "../workflow/api/records";
import { TaskPoller } from "../workflow/api/task_poller";
import type { PositioningBody, ProfileSaveBody, WorkflowApi } from "../workflow/api/workflow_api";
import { newer_workflow, scope_key } from "../workflow/api/workflow_records";
import { plan_answer } from "./answer_rules";
import { conversation_route, type ConversationApi } from "./conversation_api";
import { latest_user_message, type ConversationDetail, type ConversationSummary } from "./conversation_records";
import {
  clear_draft_if_unchanged,
  keep_latest_invalidated,
  read_conversation_draft,
  read_invalidated_confirmations,
  read_pending_conversation_request,
  ReadTicket,
  SingleRunGuard,
  store_invalidated_confirmations,
  store_pending_conversation_request,
  ViewTicket,
  write_conversation_draft,
  type InvalidatedConfirmations,
  type PendingConfirmation,
  type PendingExecute,
  type PendingKind,
  type PendingRecords,
  type PendingSend,
  type StructuredAnswer,
} from "./conversation_storage";
import {
  conversation_field_label,
  count_hint,
  decision_facts,
  start_body,
  TEXT_COUNT_REQUIRED,
  type PanelInputs,
} from "./decision_rules";

export const DETAIL_POLL_MS = 5_000;
export const WORKFLOW_POLL_MS = 4_000;
const THREAD_PREFIX = "/conversations/";

export const TEXT_UNSETTLED = "上次请求的结果尚未确认。请返回原会话按原请求核对，避免重复提交。";
export const TEXT_BUSY_OR_EMPTY = "当前请求尚未完成，或内容为空。";
export const TEXT_EXECUTE_PENDING_SEND = "上次制作提交状态尚未确认，请先按原请求核对。";
export const TEXT_EXECUTE_PENDING = "上次制作提交状态尚未确认，请按原请求核对。";
export const TEXT_CONFIRMATION_PENDING = "上次资料确认结果尚未核对，请先按原请求核对。";
export const TEXT_SEND_PENDING = "上次发送结果尚未确认。请先按原请求核对，再发送新内容。";
export const TEXT_SCOPE_NOT_READ = "授权门店账号还没有读取完成，请稍后按原请求核对。";

export interface PageState {
  catalog: CatalogSnapshot | null;
  scopeCatalog: CatalogSnapshot | null;
  selectedScopeKey: string;
  list: ConversationSummary[];
  listLoaded: boolean;
  search: string;
  detail: ConversationDetail | null;
  workflows: Readonly<Record<string, WorkflowRecord>>;
  workflowErrors: Readonly<Record<string, string>>;
  homeText: string;
  followText: { conversationId: string; text: string };
  invalidated: InvalidatedConfirmations;
  sending: boolean;
  confirming: boolean;
  readError: string;
  actionError: string;
  recheckOffered: boolean;
  pendingSend?: PendingSend;
  pendingExecute?: PendingExecute;
  pendingConfirmation?: PendingConfirmation;
}

export interface SendOptions {
  viewTicket?: number;
  fromConfirmation?: boolean;
  replyToMessageId?: string;
  selectedToolId?: string;
  answer?: StructuredAnswer;
  messageRequestId?: string;
  composerDraftRaw?: string;
  originPath?: string;
}

export interface SendOutcome {
  status: "success" | "failed" | "unknown";
  error?: unknown;
}

export interface SessionHooks {
  navigate: (path: string) => void;
  /** Told every change of the front-door text. */
  onDraftChange: (text: string) => void;
  /** Opens the capability directory. */
  openAll: () => void;
}

/** The conversation id of a thread path, else "". */
export function thread_id_of(path: string): string {
  if (!path.startsWith(THREAD_PREFIX)) return "";
  const segment = path.slice(THREAD_PREFIX.length).split("/")[0];
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

const PENDING_FIELDS = { send: "pendingSend", execute: "pendingExecute", confirmation: "pendingConfirmation" } as const;

function same_request(record: PendingSend, text: string, conversationId: string | undefined, options: SendOptions) {
  return (
    record.text === text &&
    (conversationId === undefined || record.conversationId === conversationId) &&
    record.replyToMessageId === options.replyToMessageId &&
    record.selectedToolId === options.selectedToolId &&
    JSON.stringify(record.answer) === JSON.stringify(options.answer)
  );
}

export class ConversationSession {
  private state: PageState;
  private readonly listeners = new Set<() => void>();
  private readonly view: ViewTicket;
  private readonly read = new ReadTicket();
  private readonly detailGuard = new SingleRunGuard();
  private path: string;
  private threadId = "";
  private detailTimer: ReturnType<typeof setInterval> | undefined;
  private pollers = new Map<string, TaskPoller>();
  private pollersKey = "";
  private workflowTimer: ReturnType<typeof setInterval> | undefined;
  private scopeKeyShown = "";
  // Set and tested synchronously, so two clicks before the next render still start one write.
  private sendingNow = false;
  private confirmRunning = false;
  closed = false;

  constructor(
    readonly accountId: string,
    private readonly api: ConversationApi,
    private readonly workflows: WorkflowApi,
    private readonly hooks: SessionHooks,
    path: string,
  ) {
    this.path = path;
    this.view = new ViewTicket(path);
    const pendingSend = read_pending_conversation_request(accountId, "send");
    const pendingExecute = read_pending_conversation_request(accountId, "execute");
    const pendingConfirmation = read_pending_conversation_request(accountId, "confirmation");
    const pending = Boolean(pendingSend || pendingExecute || pendingConfirmation);
    const threadId = thread_id_of(path);
    this.state = {
      catalog: null,
      scopeCatalog: null,
      selectedScopeKey: "",
      list: [],
      listLoaded: false,
      search: "",
      detail: null,
      workflows: {},
      workflowErrors: {},
      homeText: read_conversation_draft(accountId),
      followText: { conversationId: threadId, text: threadId ? read_conversation_draft(accountId, threadId) : "" },
      invalidated: read_invalidated_confirmations(accountId),
      sending: false,
      confirming: false,
      readError: "",
      actionError: pending ? TEXT_UNSETTLED : "",
      recheckOffered: pending,
      ...(pendingSend ? { pendingSend } : {}),
      ...(pendingExecute ? { pendingExecute } : {}),
      ...(pendingConfirmation ? { pendingConfirmation } : {}),
    };
  }

  // ---- store

  get = (): PageState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** Stores what differs: a poll whose reply did not change notifies no one, so nothing renders. */
  private set(change: Partial<PageState>): void {
    if (this.closed) return;
    const changed = changed_fields(this.state, change);
    if (Object.keys(changed).length === 0) return;
    this.state = { ...this.state, ...changed };
    for (const listener of [...this.listeners]) listener();
  }

  private any_pending(): boolean {
    const { pendingSend, pendingExecute, pendingConfirmation } = this.state;
    return Boolean(pendingSend || pendingExecute || pendingConfirmation);
  }

  private keep_pending<K extends PendingKind>(kind: K, record: PendingRecords[K] | undefined): void {
    store_pending_conversation_request(this.accountId, kind, record);
    this.set({ [PENDING_FIELDS[kind]]: record } as Partial<PageState>);
  }

  /** Shows an action's message only while the page it was started on is still shown. */
  private say(ticket: number, text: string): void {
    if (this.view.isCurrent(ticket)) this.set({ actionError: text });
  }

  // ---- path and lifecycle

  /** The page is drawn at `path`: a changed path moves the view ticket on and, while a request is
   *  unsettled, offers its re-check again. */
  route(path: string): void {
    if (path === this.path) return;
    this.path = path;
    this.view.route(path);
    const threadId = thread_id_of(path);
    if (threadId !== this.state.followText.conversationId) {
      this.set({
        followText: {
          conversationId: threadId,
          text: threadId ? read_conversation_draft(this.accountId, threadId) : "",
        },
      });
    }
    if (this.any_pending()) this.set({ recheckOffered: true, actionError: TEXT_UNSETTLED });
  }

  async load_catalog(): Promise<void> {
    try {
      const catalog = await this.workflows.catalog();
      if (this.closed) return;
      const first = catalog.selectedScope ?? catalog.scopes[0] ?? { profileId: "", platformAccountId: "" };
      this.set({ catalog, ...(this.state.selectedScopeKey === "" ? { selectedScopeKey: scope_key(first) } : {}) });
    } catch (error) {
      this.set({ readError: error_message(error, "门店账号暂时无法读取。") });
    }
  }

  async load_list(): Promise<void> {
    try {
      const list = await this.api.list();
      this.set({ list, listLoaded: true, readError: "" });
    } catch (error) {
      this.set({ listLoaded: true, readError: error_message(error, "暂时无法读取历史会话。") });
    }
  }

  /** The re-read button of the list: a failure leaves the line as it is. */
  async reload_list(): Promise<void> {
    try {
      const list = await this.api.list();
      this.set({ list, listLoaded: true, readError: "" });
    } catch {
      // The read error already shown stays.
    }
  }

  open_thread(id: string): void {
    this.close_thread();
    this.threadId = id;
    // The thread reads its scope's catalogue even when its detail was shown before it opened.
    this.scopeKeyShown = "";
    void this.poll_detail();
    this.detailTimer = setInterval(() => void this.poll_detail(), DETAIL_POLL_MS);
  }

  close_thread(): void {
    clearInterval(this.detailTimer);
    this.detailTimer = undefined;
    this.read.invalidate();
    this.threadId = "";
    this.watch_workflows([]);
  }

  close(): void {
    this.close_thread();
    this.closed = true;
    this.listeners.clear();
  }

  private async poll_detail(): Promise<void> {
    const id = this.threadId;
    await this.detailGuard.run(async () => {
      const ticket = this.read.start();
      const current = () => this.read.isCurrent(ticket) && this.threadId === id && !this.closed;
      try {
        const detail = await this.api.detail(id);
        if (current()) this.show_detail(detail, { readError: "" });
      } catch (error) {
        if (current()) this.set({ readError: error_message(error, "暂时无法读取这次会话。") });
      }
    });
  }

  async reload_conversation(): Promise<void> {
    const id = this.threadId;
    if (id === "") return;
    const ticket = this.read.start();
    const view = this.view.capture();
    const current = () => this.read.isCurrent(ticket) && this.view.isCurrent(view);
    try {
      const detail = await this.api.detail(id);
      if (current()) this.show_detail(detail, { readError: "" });
    } catch (error) {
      if (current()) this.set({ readError: error_message(error, "暂时无法读取会话。") });
    }
  }

  /** Shows a detail: the scope catalogue follows its scope, the workflows its tasks, and the
   *  invalidated confirmations of older turns are dropped. */
  private show_detail(detail: ConversationDetail, extra: Partial<PageState> = {}): void {
    const key = [detail.id, detail.profileId, detail.platformAccountId].join("\n");
    const scopeChanged = key !== this.scopeKeyShown;
    this.scopeKeyShown = key;
    const latest = latest_user_message(detail);
    let invalidated = this.state.invalidated;
    if (latest) {
      const kept = keep_latest_invalidated(invalidated, detail.id, latest.id);
      if (Object.keys(kept).length !== Object.keys(invalidated).length) {
        invalidated = kept;
        store_invalidated_confirmations(this.accountId, kept);
      }
    }
    this.set({ detail, invalidated, ...(scopeChanged ? { scopeCatalog: null } : {}), ...extra });
    if (scopeChanged && detail.id === this.threadId) void this.load_scope_catalog(detail);
    this.watch_workflows(detail.id === this.threadId ? detail.tasks.map((task) => task.workflowId) : []);
  }

  private async load_scope_catalog(detail: ConversationDetail): Promise<void> {
    try {
      const catalog = await this.workflows.catalog(detail);
      if (this.state.detail?.id === detail.id) this.set({ scopeCatalog: catalog });
    } catch (error) {
      this.set({ readError: error_message(error, "当前门店的权限暂时无法读取。") });
    }
  }

  // ---- workflows of the open thread

  private watch_workflows(ids: readonly string[]): void {
    const wanted = [...new Set(ids.filter((id) => id !== ""))];
    const key = wanted.join("\n");
    if (key === this.pollersKey) return;
    this.pollersKey = key;
    clearInterval(this.workflowTimer);
    this.workflowTimer = undefined;
    for (const poller of this.pollers.values()) poller.stop();
    this.pollers = new Map(
      wanted.map((id) => [
        id,
        TaskPoller(
          () => this.workflows.workflow(id),
          (record) => this.merge_workflow(record),
          (error) =>
            this.set({
              workflowErrors: {
                ...this.state.workflowErrors,
                [id]: error_message(error, "暂时无法读取这项任务，请重试。"),
              },
            }),
        ),
      ]),
    );
    if (wanted.length === 0) return;
    const run_all = () => {
      for (const poller of this.pollers.values()) void poller.run();
    };
    run_all();
    this.workflowTimer = setInterval(run_all, WORKFLOW_POLL_MS);
  }

  private merge_workflow(record: WorkflowRecord): void {
    const held = this.state.workflows[record.id] ?? null;
    const errors = { ...this.state.workflowErrors };
    delete errors[record.id];
    this.set({
      workflows: { ...this.state.workflows, [record.id]: newer_workflow(held, record) },
      workflowErrors: errors,
    });
  }

  /** A workflow card brought a newer record: the running read of that workflow is dropped. */
  take_workflow(record: WorkflowRecord): void {
    this.pollers.get(record.id)?.invalidate();
    this.merge_workflow(record);
  }

  retry_workflow(id: string): void {
    void this.pollers.get(id)?.run();
  }

  set_scope_catalog(catalog: CatalogSnapshot): void {
    this.set({ scopeCatalog: catalog });
  }

  // ---- texts

  select_scope(key: string): void {
    this.set({ selectedScopeKey: key });
  }

  set_search(search: string): void {
    this.set({ search });
  }

  set_home_text(text: string): void {
    write_conversation_draft(this.accountId, undefined, text);
    this.set({ homeText: text });
    this.hooks.onDraftChange(text);
  }

  set_follow_text(conversationId: string, text: string): void {
    write_conversation_draft(this.accountId, conversationId, text);
    this.set({ followText: { conversationId, text } });
  }

  navigate_to(path: string): void {
    this.hooks.navigate(path);
  }

  open_all(): void {
    this.hooks.openAll();
  }

  open_task_workflow(workflowId: string): void {
    if (this.threadId !== "") {
      try {
        sessionStorage.setItem("selvane-conversation-workflow:" + workflowId, this.threadId);
      } catch {
        // The workflow page then offers no way back; nothing is lost.
      }
    }
    this.hooks.navigate("/prompt-r1/workflows/" + encodeURIComponent(workflowId));
  }

  // ---- sending

  private selected_scope() {
    const catalog = this.state.catalog;
    return catalog?.scopes.find((scope) => scope_key(scope) === this.state.selectedScopeKey);
  }

  async send_message(text: string, conversationId?: string, options: SendOptions = {}): Promise<SendOutcome> {
    const ticket = options.viewTicket ?? this.view.capture();
    const refuse = (message: string, shown: boolean): SendOutcome => {
      if (shown) this.say(ticket, message);
      return { status: "failed", error: new Error(message) };
    };
    if (this.sendingNow || (this.confirmRunning && !options.fromConfirmation) || text.trim() === "") {
      return refuse(TEXT_BUSY_OR_EMPTY, false);
    }
    const { pendingSend, pendingExecute, pendingConfirmation, catalog } = this.state;
    if (pendingExecute) return refuse(TEXT_EXECUTE_PENDING_SEND, true);
    if (pendingConfirmation && !options.fromConfirmation) return refuse(TEXT_CONFIRMATION_PENDING, true);
    if (pendingSend && !same_request(pendingSend, text, conversationId, options))
      return refuse(TEXT_SEND_PENDING, true);
    if (!pendingSend && !conversationId && !this.selected_scope()) {
      const cost = catalog?.billingBasis === "actual-model-cost-v1";
      return refuse(cost ? "请先保存经营资料并选择目标平台。" : "请先选择已授权的门店与平台账号。", true);
    }
    let record: PendingSend = pendingSend ?? {
      ...(conversationId ? { conversationId } : {}),
      originPath: options.originPath ?? this.path,
      scopeKey: this.state.selectedScopeKey,
      text,
      createRequestId: crypto.randomUUID(),
      messageRequestId: options.messageRequestId ?? crypto.randomUUID(),
      ...(options.composerDraftRaw !== undefined ? { composerDraftRaw: options.composerDraftRaw } : {}),
      ...(options.replyToMessageId !== undefined ? { replyToMessageId: options.replyToMessageId } : {}),
      ...(options.selectedToolId !== undefined ? { selectedToolId: options.selectedToolId } : {}),
      ...(options.answer !== undefined ? { answer: options.answer } : {}),
    };
    this.keep_pending("send", record);
    this.sendingNow = true;
    this.set({ sending: true, recheckOffered: false });
    this.say(ticket, "");
    let sent = false;
    try {
      if (!record.conversationId) {
        const scope = this.state.catalog?.scopes.find((entry) => scope_key(entry) === record.scopeKey);
        if (!scope) {
          // The earlier creation may have happened: the record stays for the re-check.
          this.set({ recheckOffered: true });
          this.say(ticket, TEXT_SCOPE_NOT_READ);
          return { status: "unknown", error: new Error(TEXT_SCOPE_NOT_READ) };
        }
        const created = await this.api.create({
          profileId: scope.profileId,
          platformAccountId: scope.platformAccountId,
          requestId: record.createRequestId,
        });
        record = { ...record, conversationId: created };
        this.keep_pending("send", record);
      }
      const target = record.conversationId as string;
      await this.api.message({
        conversationId: target,
        text: record.text,
        requestId: record.messageRequestId,
        ...(record.replyToMessageId !== undefined ? { replyToMessageId: record.replyToMessageId } : {}),
        ...(record.selectedToolId !== undefined ? { selectedToolId: record.selectedToolId } : {}),
        ...(record.answer !== undefined ? { answer: record.answer } : {}),
      });
      sent = true;
      const detail = await this.api.detail(target);
      if (this.closed) return { status: "unknown" };
      this.keep_pending("send", undefined);
      this.set({ recheckOffered: false });
      if (!record.replyToMessageId && record.answer === undefined && !record.selectedToolId)
        this.clear_sent_draft(record);
      if (this.view.isCurrent(ticket)) {
        this.read.invalidate();
        this.show_detail(detail);
        this.hooks.navigate(conversation_route(detail.id));
      }
      return { status: "success" };
    } catch (error) {
      const unknown = is_outcome_unknown(error) || sent;
      if (!this.closed) {
        if (!unknown) this.keep_pending("send", undefined);
        this.set({ recheckOffered: unknown });
        this.say(ticket, error_message(error, "发送暂未完成。") + (unknown ? " 请保留原文，按原请求核对。" : ""));
      }
      return { status: unknown ? "unknown" : "failed", error };
    } finally {
      if (!this.closed) {
        this.sendingNow = false;
        this.set({ sending: false });
      }
    }
  }

  /** After a plain message: the composer it came from is emptied unless its text changed meanwhile. */
  private clear_sent_draft(record: PendingSend): void {
    const compared = record.composerDraftRaw ?? record.text;
    const thread = thread_id_of(record.originPath);
    if (!clear_draft_if_unchanged(this.accountId, thread || undefined, compared)) return;
    if (thread) {
      const shown = this.state.followText;
      if (shown.conversationId === thread && shown.text === compared) this.set({ followText: { ...shown, text: "" } });
    } else {
      if (this.state.homeText === compared) this.set({ homeText: "" });
      this.hooks.onDraftChange("");
    }
  }

  async recheck_send(): Promise<void> {
    const record = this.state.pendingSend;
    if (!record) return;
    const page = record.originPath || (record.conversationId ? conversation_route(record.conversationId) : "/home");
    if (page !== this.path) {
      this.hooks.navigate(page);
      return;
    }
    await this.send_message(record.text, record.conversationId, {
      replyToMessageId: record.replyToMessageId,
      selectedToolId: record.selectedToolId,
      answer: record.answer,
      messageRequestId: record.messageRequestId,
      composerDraftRaw: record.composerDraftRaw,
      fromConfirmation: this.state.pendingConfirmation !== undefined,
    });
  }

  /** The "按原请求核对" button of the thread. */
  async recheck(): Promise<void> {
    const { pendingConfirmation, pendingExecute } = this.state;
    if (pendingConfirmation) return this.confirm_then_answer(pendingConfirmation);
    if (pendingExecute) return this.recheck_execute();
    return this.recheck_send();
  }

  // ---- answers and confirmations

  async answer(answer: unknown): Promise<void> {
    const detail = this.state.detail;
    const message = latest_user_message(detail);
    const decision = message?.decision;
    const question = decision?.question;
    if (!detail || detail.id !== this.threadId || !message || !decision || !question) return;
    if (this.sendingNow || this.confirmRunning || this.state.pendingExecute) return;
    const plan = plan_answer(
      {
        detail,
        messageId: message.id,
        decision,
        question,
        invalidated: Object.hasOwn(this.state.invalidated, detail.id + ":" + message.id),
        confirmationPending: this.state.pendingConfirmation !== undefined,
      },
      answer,
    );
    if (plan.kind === "refuse") this.set({ actionError: plan.text });
    else if (plan.kind === "reply") await this.send_message(plan.text, detail.id, plan.options);
    else await this.confirm_then_answer(plan.record);
  }

  async confirm_then_answer(record: PendingConfirmation): Promise<void> {
    if (this.confirmRunning || this.sendingNow || this.state.pendingExecute) return;
    if (this.threadId !== record.conversationId) {
      this.hooks.navigate(conversation_route(record.conversationId));
      return;
    }
    const ticket = this.view.capture();
    this.confirmRunning = true;
    this.keep_pending("confirmation", record);
    this.set({ confirming: true, recheckOffered: true, actionError: "" });
    try {
      try {
        if (record.kind === "profile") await this.workflows.saveProfile(record.body as unknown as ProfileSaveBody);
        else await this.workflows.activatePositioning(record.body as unknown as PositioningBody);
      } catch (error) {
        if (this.closed) return;
        const unknown = is_outcome_unknown(error);
        if (!unknown && !this.state.pendingSend) this.keep_pending("confirmation", undefined);
        this.say(
          ticket,
          error_message(error, "资料确认暂未完成。") + (unknown ? " 请按原请求核对，避免重复保存。" : ""),
        );
        this.set({ recheckOffered: Boolean(this.state.pendingConfirmation || this.state.pendingSend) });
        return;
      }
      const outcome = await this.send_message(record.text, record.conversationId, {
        replyToMessageId: record.replyToMessageId,
        answer: record.answer,
        messageRequestId: record.messageRequestId,
        fromConfirmation: true,
        viewTicket: ticket,
        originPath: conversation_route(record.conversationId),
      });
      let refreshError: string | undefined;
      if (outcome.status === "failed") {
        try {
          const detail = await this.api.detail(record.conversationId);
          if (this.view.isCurrent(ticket)) {
            this.read.invalidate();
            this.show_detail(detail, { readError: "" });
          }
        } catch (error) {
          refreshError = error_message(error, "原会话暂时无法刷新。");
        }
      }
      if (outcome.status !== "unknown") {
        this.keep_pending("confirmation", undefined);
        this.set({ recheckOffered: false });
      }
      if (this.closed) return;
      const shown = this.state.detail;
      if (outcome.status !== "unknown" && shown?.id === record.conversationId) {
        this.workflows.catalog(shown).then(
          (catalog) => {
            if (this.view.isCurrent(ticket)) this.set({ scopeCatalog: catalog });
          },
          () => undefined,
        );
      }
      if (outcome.status === "failed") {
        const saved = record.kind === "profile" ? "门店资料已保存" : "定位已生效";
        this.say(
          ticket,
          saved +
            "，但原聊天追问已变化。" +
            (refreshError !== undefined ? "原会话暂时无法刷新，请点击重试。" : "已刷新原会话，请按最新问题继续。"),
        );
        if (refreshError !== undefined && this.view.isCurrent(ticket)) this.set({ readError: refreshError });
        const invalidated = {
          ...this.state.invalidated,
          [record.conversationId + ":" + record.replyToMessageId]: record.kind,
        };
        store_invalidated_confirmations(this.accountId, invalidated);
        this.set({ invalidated });
      }
    } finally {
      this.confirmRunning = false;
      this.set({ confirming: false });
    }
  }

  // ---- task start

  async start_task(inputs: PanelInputs): Promise<void> {
    const detail = this.state.detail;
    const message = latest_user_message(detail);
    const decision = message?.decision;
    if (!detail || detail.id !== this.threadId || !message || !decision) return;
    const facts = decision_facts(detail, message, decision, this.state.scopeCatalog, inputs);
    if (facts.capability === null || this.sendingNow || this.confirmRunning) return;
    if (this.state.pendingSend || this.state.pendingConfirmation) return;
    if (Object.hasOwn(this.state.invalidated, detail.id + ":" + message.id)) return;
    if (this.state.pendingExecute) {
      this.set({ actionError: TEXT_EXECUTE_PENDING });
      return;
    }
    if (!facts.canStart) return;
    if (facts.countBlocks) {
      this.set({ actionError: TEXT_COUNT_REQUIRED });
      return;
    }
    await this.execute(start_body(detail, message, decision, facts, inputs));
  }

  async execute(body: PendingExecute): Promise<void> {
    const { pendingSend, pendingConfirmation } = this.state;
    if (this.sendingNow || this.confirmRunning || pendingSend || pendingConfirmation) return;
    if (this.threadId !== body.conversationId) {
      this.hooks.navigate(conversation_route(body.conversationId));
      return;
    }
    const ticket = this.view.capture();
    this.read.invalidate();
    this.keep_pending("execute", body);
    this.sendingNow = true;
    this.set({ sending: true, actionError: "", recheckOffered: false });
    let arrived = false;
    try {
      const result = await this.api.execute(body);
      arrived = true;
      const detail = result.status === "created" ? await this.api.detail(body.conversationId) : null;
      if (this.closed) return;
      this.keep_pending("execute", undefined);
      this.set({ recheckOffered: false });
      if (result.status === "needs_input") {
        const labels = result.missingFields.map((key) => conversation_field_label(key, body.toolId)).join("、");
        const decision = latest_user_message(this.state.detail)?.decision;
        const hint = result.missingFields.includes("count") ? count_hint(decision, false) : "";
        this.say(ticket, result.reason + " " + labels + hint);
      } else if (detail) {
        if (this.view.isCurrent(ticket)) {
          this.read.invalidate();
          this.show_detail(detail);
        } else {
          this.set({ actionError: "" });
        }
      }
    } catch (error) {
      if (this.closed) return;
      const unknown = is_outcome_unknown(error) || arrived;
      if (!unknown) this.keep_pending("execute", undefined);
      this.set({ recheckOffered: unknown });
      if (this.view.isCurrent(ticket)) {
        this.set({
          actionError: error_message(error, "提交暂未完成。") + (unknown ? " 请按原请求核对，避免重复生成。" : ""),
        });
      } else if (!unknown) {
        this.set({ actionError: "" });
      }
    } finally {
      if (!this.closed) {
        this.sendingNow = false;
        this.set({ sending: false });
      }
    }
  }

  async recheck_execute(): Promise<void> {
    const body = this.state.pendingExecute;
    if (!body) return;
    if (this.threadId !== body.conversationId) {
      this.hooks.navigate(conversation_route(body.conversationId));
      return;
    }
    await this.execute(body);
  }

  async continue_saved_positioning(): Promise<void> {
    const detail = this.state.detail;
    const message = latest_user_message(detail);
    if (!detail || detail.id !== this.threadId || !message?.decision) return;
    await this.send_message("选择已保存的定位候选", detail.id, {
      replyToMessageId: message.id,
      answer: { key: "positioning", value: "choose_saved" },
    });
  }
}
