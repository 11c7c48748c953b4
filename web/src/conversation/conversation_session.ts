// The conversation page's session and the state machine of its writes, outside React so that
// the pending-record rules are one piece of plain code: at most one send or start and one
// confirmation at a time, every write kept in sessionStorage before it leaves and forgotten only
// once its outcome is known. What the page reads, and in which order replies apply, is `PageReads`.
import { error_message, is_outcome_unknown } from "../native/request_error";
import { changed_fields, create_external_store, remember_workflow_return, type ExternalStore } from "../shell";
import type { CatalogSnapshot, WorkflowRecord } from "../workflow/api/records";
import {
  workflow_route,
  type PositioningBody,
  type ProfileSaveBody,
  type WorkflowApi,
} from "../workflow/api/workflow_api";
import { scope_key } from "../workflow/api/workflow_records";
import { plan_answer, TEXT_CONFIRMATION_PENDING } from "./answer_rules";
import type { ConversationApi } from "./conversation_api";
import { conversation_route, thread_id_of } from "./conversation_paths";
import { latest_user_message } from "./conversation_records";
import {
  clear_draft_if_unchanged,
  invalidated_entry_key,
  store_invalidated_confirmations,
  store_pending_conversation_request,
  write_conversation_draft,
  type PendingConfirmation,
  type PendingExecute,
  type PendingKind,
  type PendingRecords,
  type PendingSend,
} from "./conversation_storage";
import { decision_facts, start_body, TEXT_COUNT_REQUIRED, type PanelInputs } from "./decision_rules";
import { PageReads } from "./page_reads";
import { any_pending, pending_change, type PageState } from "./page_state";
import { ViewTicket } from "./request_ordering";
import { follow_text_at, restored_page_state } from "./restored_page_state";
import {
  confirmation_reply_options,
  create_body,
  is_plain_message,
  message_body,
  recheck_page,
  resend_options,
  same_request,
  send_record,
  type SendOptions,
} from "./send_request";
import {
  confirmed_question_changed_text,
  needs_input_text,
  scope_missing_text,
  TEXT_BUSY_OR_EMPTY,
  TEXT_EXECUTE_PENDING,
  TEXT_EXECUTE_PENDING_SEND,
  TEXT_SCOPE_NOT_READ,
  TEXT_SEND_PENDING,
  TEXT_UNSETTLED,
} from "./session_texts";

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

export class ConversationSession {
  private readonly store: ExternalStore<PageState>;
  private readonly view: ViewTicket;
  private readonly reads: PageReads;
  private path: string;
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
    this.store = create_external_store(restored_page_state(accountId, path));
    this.reads = new PageReads(
      accountId,
      api,
      workflows,
      { get: this.get, set: (change) => this.set(change), closed: () => this.closed },
      this.view,
    );
  }

  // ---- store

  get = (): PageState => this.store.get();

  subscribe = (listener: () => void): (() => void) => this.store.subscribe(listener);

  private get state(): PageState {
    return this.store.get();
  }

  private get threadId(): string {
    return this.reads.threadId;
  }

  /** Stores what differs: a poll whose reply did not change notifies no one, so nothing renders. */
  private set(change: Partial<PageState>): void {
    if (this.closed) return;
    this.store.set(changed_fields(this.state, change));
  }

  private keep_pending<K extends PendingKind>(kind: K, record: PendingRecords[K] | undefined): void {
    store_pending_conversation_request(this.accountId, kind, record);
    this.set(pending_change(kind, record));
  }

  /** Shows an action's message only while the page it was started on is still shown. */
  private say(ticket: number, text: string): void {
    if (this.view.isCurrent(ticket)) this.set({ actionError: text });
  }

  /** Opens the thread a request belongs to instead of acting on another one; true when it did. */
  private open_thread_of(conversationId: string): boolean {
    if (this.threadId === conversationId) return false;
    this.hooks.navigate(conversation_route(conversationId));
    return true;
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
      this.set({ followText: follow_text_at(this.accountId, threadId) });
    }
    if (any_pending(this.state)) this.set({ recheckOffered: true, actionError: TEXT_UNSETTLED });
  }

  load_catalog(): Promise<void> {
    return this.reads.load_catalog();
  }

  load_list(): Promise<void> {
    return this.reads.load_list();
  }

  /** The re-read button of the list: a failure leaves the read error already shown. */
  reload_list(): Promise<void> {
    return this.reads.reload_list();
  }

  open_thread(id: string): void {
    this.reads.open_thread(id);
  }

  close_thread(): void {
    this.reads.close_thread();
  }

  close(): void {
    this.close_thread();
    this.closed = true;
  }

  reload_conversation(): Promise<void> {
    return this.reads.reload_conversation();
  }

  // ---- workflows of the open thread

  /** A workflow card brought a newer record: the running read of that workflow is dropped. */
  take_workflow(record: WorkflowRecord): void {
    this.reads.take_workflow(record);
  }

  retry_workflow(id: string): void {
    this.reads.retry_workflow(id);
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
    if (this.threadId !== "") remember_workflow_return(workflowId, this.threadId);
    this.hooks.navigate(workflow_route(workflowId));
  }

  // ---- sending

  /** The catalogue's scope of this key, once the catalogue is read. */
  private scope_of(key: string) {
    return this.state.catalog?.scopes.find((scope) => scope_key(scope) === key);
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
    if (!pendingSend && !conversationId && !this.scope_of(this.state.selectedScopeKey)) {
      return refuse(scope_missing_text(catalog?.billingBasis), true);
    }
    let record =
      pendingSend ??
      send_record(text, conversationId, options, { path: this.path, scopeKey: this.state.selectedScopeKey });
    this.keep_pending("send", record);
    this.sendingNow = true;
    this.set({ sending: true, recheckOffered: false });
    this.say(ticket, "");
    let sent = false;
    try {
      if (!record.conversationId) {
        const scope = this.scope_of(record.scopeKey);
        if (!scope) {
          // The earlier creation may have happened: the record stays for the re-check.
          this.set({ recheckOffered: true });
          this.say(ticket, TEXT_SCOPE_NOT_READ);
          return { status: "unknown", error: new Error(TEXT_SCOPE_NOT_READ) };
        }
        const created = await this.api.create(create_body(scope, record));
        record = { ...record, conversationId: created };
        this.keep_pending("send", record);
      }
      const target = record.conversationId as string;
      await this.api.message(message_body(record, target));
      sent = true;
      const detail = await this.api.detail(target);
      if (this.closed) return { status: "unknown" };
      this.keep_pending("send", undefined);
      this.set({ recheckOffered: false });
      if (is_plain_message(record)) this.clear_sent_draft(record);
      if (this.view.isCurrent(ticket)) {
        this.reads.invalidate();
        this.reads.show_detail(detail);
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
    const page = recheck_page(record);
    if (page !== this.path) {
      this.hooks.navigate(page);
      return;
    }
    await this.send_message(record.text, record.conversationId, {
      ...resend_options(record),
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
        invalidated: Object.hasOwn(this.state.invalidated, invalidated_entry_key(detail.id, message.id)),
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
    if (this.open_thread_of(record.conversationId)) return;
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
      const outcome = await this.send_message(
        record.text,
        record.conversationId,
        confirmation_reply_options(record, ticket),
      );
      let refreshError: string | undefined;
      if (outcome.status === "failed") {
        try {
          const detail = await this.api.detail(record.conversationId);
          if (this.view.isCurrent(ticket)) {
            this.reads.invalidate();
            this.reads.show_detail(detail, { readError: "" });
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
        this.reads.refresh_scope_catalog(shown, () => this.view.isCurrent(ticket));
      }
      if (outcome.status === "failed") {
        this.say(
          ticket,
          confirmed_question_changed_text(record.kind, refreshError !== undefined ? "refresh_failed" : "refreshed"),
        );
        if (refreshError !== undefined && this.view.isCurrent(ticket)) this.set({ readError: refreshError });
        const invalidated = {
          ...this.state.invalidated,
          [invalidated_entry_key(record.conversationId, record.replyToMessageId)]: record.kind,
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
    if (Object.hasOwn(this.state.invalidated, invalidated_entry_key(detail.id, message.id))) return;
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
    if (this.open_thread_of(body.conversationId)) return;
    const ticket = this.view.capture();
    this.reads.invalidate();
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
        this.say(ticket, needs_input_text(result, body.toolId, latest_user_message(this.state.detail)?.decision));
      } else if (detail) {
        if (this.view.isCurrent(ticket)) {
          this.reads.invalidate();
          this.reads.show_detail(detail);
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
    if (!body || this.open_thread_of(body.conversationId)) return;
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
