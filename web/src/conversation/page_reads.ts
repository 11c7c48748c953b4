// What the conversation page reads: the scopes, the history list, and the open thread with its
// scope's catalogue and its workflows. A detail reply applies only while no newer read or write
// of the thread started and the thread is still open.
import { error_message } from "../native/request_error";
import { single_flight } from "../ui/single_flight";
import type { WorkflowRecord } from "../workflow/api/records";
import type { WorkflowApi } from "../workflow/api/workflow_api";
import { scope_key } from "../workflow/api/workflow_records";
import type { ConversationApi } from "./conversation_api";
import { latest_user_message, type ConversationDetail } from "./conversation_records";
import { keep_latest_invalidated, store_invalidated_confirmations } from "./conversation_storage";
import type { PageAccess, PageState } from "./page_state";
import { ReadTicket, type ViewTicket } from "./request_ordering";
import { ThreadWorkflows } from "./thread_workflows";

export const DETAIL_POLL_MS = 5_000;

export class PageReads {
  private readonly read = new ReadTicket();
  private readonly detailGuard = single_flight();
  private readonly threadWorkflows: ThreadWorkflows;
  private openId = "";
  private detailTimer: ReturnType<typeof setInterval> | undefined;
  private scopeKeyShown = "";

  constructor(
    private readonly accountId: string,
    private readonly api: Pick<ConversationApi, "list" | "detail">,
    private readonly workflows: Pick<WorkflowApi, "catalog" | "workflow">,
    private readonly page: PageAccess,
    private readonly view: ViewTicket,
  ) {
    this.threadWorkflows = new ThreadWorkflows(workflows, page);
  }

  /** The open thread's conversation id; "" while none is open. */
  get threadId(): string {
    return this.openId;
  }

  /** A write changed the thread: a detail read still under way is dropped. */
  invalidate(): void {
    this.read.invalidate();
  }

  async load_catalog(): Promise<void> {
    try {
      const catalog = await this.workflows.catalog();
      if (this.page.closed()) return;
      const first = catalog.selectedScope ?? catalog.scopes[0] ?? { profileId: "", platformAccountId: "" };
      const chosen = this.page.get().selectedScopeKey !== "";
      this.page.set({ catalog, ...(chosen ? {} : { selectedScopeKey: scope_key(first) }) });
    } catch (error) {
      this.page.set({ readError: error_message(error, "门店账号暂时无法读取。") });
    }
  }

  async load_list(): Promise<void> {
    await this.read_list((error) =>
      this.page.set({ listLoaded: true, readError: error_message(error, "暂时无法读取历史会话。") }),
    );
  }

  /** The re-read button of the list: a failure leaves the read error already shown. */
  async reload_list(): Promise<void> {
    await this.read_list(() => undefined);
  }

  private async read_list(failed: (error: unknown) => void): Promise<void> {
    try {
      const list = await this.api.list();
      this.page.set({ list, listLoaded: true, readError: "" });
    } catch (error) {
      failed(error);
    }
  }

  open_thread(id: string): void {
    this.close_thread();
    this.openId = id;
    // The thread reads its scope's catalogue even when its detail was shown before it opened.
    this.scopeKeyShown = "";
    void this.poll_detail();
    this.detailTimer = setInterval(() => void this.poll_detail(), DETAIL_POLL_MS);
  }

  close_thread(): void {
    clearInterval(this.detailTimer);
    this.detailTimer = undefined;
    this.read.invalidate();
    this.openId = "";
    this.threadWorkflows.watch([]);
  }

  private async poll_detail(): Promise<void> {
    const id = this.openId;
    await this.detailGuard.run(async () => {
      const ticket = this.read.start();
      await this.read_detail(
        id,
        () => this.read.isCurrent(ticket) && this.openId === id && !this.page.closed(),
        "暂时无法读取这次会话。",
      );
    });
  }

  async reload_conversation(): Promise<void> {
    const id = this.openId;
    if (id === "") return;
    const ticket = this.read.start();
    const view = this.view.capture();
    await this.read_detail(id, () => this.read.isCurrent(ticket) && this.view.isCurrent(view), "暂时无法读取会话。");
  }

  /** Reads a detail and shows it, or its failure, while `current` still holds. */
  private async read_detail(id: string, current: () => boolean, failureText: string): Promise<void> {
    try {
      const detail = await this.api.detail(id);
      if (current()) this.show_detail(detail, { readError: "" });
    } catch (error) {
      if (current()) this.page.set({ readError: error_message(error, failureText) });
    }
  }

  /** Shows a detail: the scope catalogue follows its scope, the workflows its tasks, and the
   *  invalidated confirmations of older turns are dropped. */
  show_detail(detail: ConversationDetail, extra: Partial<PageState> = {}): void {
    const key = [detail.id, detail.profileId, detail.platformAccountId].join("\n");
    const scopeChanged = key !== this.scopeKeyShown;
    this.scopeKeyShown = key;
    const latest = latest_user_message(detail);
    let invalidated = this.page.get().invalidated;
    if (latest) {
      const kept = keep_latest_invalidated(invalidated, detail.id, latest.id);
      if (Object.keys(kept).length !== Object.keys(invalidated).length) {
        invalidated = kept;
        store_invalidated_confirmations(this.accountId, kept);
      }
    }
    this.page.set({ detail, invalidated, ...(scopeChanged ? { scopeCatalog: null } : {}), ...extra });
    if (scopeChanged && detail.id === this.openId) void this.load_scope_catalog(detail);
    this.threadWorkflows.watch(detail.id === this.openId ? detail.tasks.map((task) => task.workflowId) : []);
  }

  private async load_scope_catalog(detail: ConversationDetail): Promise<void> {
    try {
      const catalog = await this.workflows.catalog(detail);
      if (this.page.get().detail?.id === detail.id) this.page.set({ scopeCatalog: catalog });
    } catch (error) {
      this.page.set({ readError: error_message(error, "当前门店的权限暂时无法读取。") });
    }
  }

  /** Reads the open thread's scope catalogue again after a confirmation changed it; a failure
   *  keeps the catalogue shown. */
  refresh_scope_catalog(detail: ConversationDetail, current: () => boolean): void {
    this.workflows.catalog(detail).then(
      (catalog) => {
        if (current()) this.page.set({ scopeCatalog: catalog });
      },
      () => undefined,
    );
  }

  /** A workflow card brought a newer record: the running read of that workflow is dropped. */
  take_workflow(record: WorkflowRecord): void {
    this.threadWorkflows.take(record);
  }

  retry_workflow(id: string): void {
    this.threadWorkflows.retry(id);
  }
}
