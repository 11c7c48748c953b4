// The drafts of the direct-tool form, kept on the service per account, profile and tool: read
// when the form opens for a key, saved 600 ms after the last edit (one request per draft at a
// time), a hand-over from a result laid over them, flushed before the member leaves.
import { error_message } from "../native/request_error";
import type { RequestFunction } from "../native/request_client";
import { fetch_tool_draft, save_tool_draft, type ToolDraft } from "./tools_api";
import { labelled_values, with_single_option_defaults, type ToolField, type ToolValues } from "./tool_fields";

export const DRAFT_SAVE_DELAY_MS = 600;

const TEXT_ACCOUNT_CHANGED = "登录账号已变更，已停止保存旧账号草稿";
export const TEXT_SEED_REFUSED = "下一工具的草稿刚有更新，本次没有替换。请返回原成果，重新点击下一步核对。";
const MARK_SEED_REFUSED = "本次没有替换";
const MARK_CONFLICT = "另一台设备";
const TEXT_READ_FAILED = "无法读取草稿：";
const TEXT_SAVE_FAILED = "草稿尚未保存：";

/** A hand-over from an earlier result, applied once (by its nonce) to the draft it names. */
export interface HandoffSeed {
  nonce: string;
  profileId: string;
  moduleId: string;
  input: ToolValues;
  sourceId: string | null;
  expectedVersion?: number;
}

export interface DraftKey {
  accountId: string;
  profileId: string;
  toolId: string;
  fields: readonly ToolField[];
  seed: HandoffSeed | null;
}

interface Entry {
  key: string;
  accountId: string;
  profileId: string;
  toolId: string;
  input: ToolValues;
  sourceId: string | null;
  version: number;
  dirty: boolean;
  error: string;
  saving: Promise<void> | null;
  ready: boolean;
  appliedSeed: string;
}

/** What the form shows of the current draft. */
export interface DraftView {
  input: ToolValues;
  sourceId: string | null;
  ready: boolean;
  status: string;
  retryLabel: string;
  /** The status line carries the retry button. */
  offersRetry: boolean;
}

const NOT_READY: DraftView = {
  input: {},
  sourceId: null,
  ready: false,
  status: "正在读取草稿…",
  retryLabel: "重试",
  offersRetry: false,
};

export function draft_key(accountId: string, profileId: string, toolId: string): string {
  return accountId === "" || profileId === "" || toolId === "" ? "" : [accountId, profileId, toolId].join(":");
}

export function draft_status(entry: Pick<Entry, "error" | "ready" | "dirty" | "saving" | "version">): string {
  if (entry.error.includes(MARK_SEED_REFUSED)) return "本次带入已取消，当前显示最新草稿";
  if (entry.error !== "") return entry.ready ? "草稿尚未保存" : "草稿读取失败";
  if (!entry.ready) return "正在读取草稿…";
  if (entry.dirty || entry.saving) return "正在保存草稿…";
  return entry.version > 0 ? "草稿已保存" : "填写后自动保存";
}

export interface DraftBookHooks {
  request: () => RequestFunction;
  setPageError: (text: string) => void;
  writeClipboard: (text: string) => Promise<void>;
}

/** The draft keeper of the tool form. One per signed-in shell: its entries live until the page
 *  closes, the account changes or the draft key becomes empty. */
export class ToolDraftBook {
  private entries = new Map<string, Entry>();
  private current: Entry | null = null;
  private fields: readonly ToolField[] = [];
  private account = "";
  private seedNonce = "";
  private timer: ReturnType<typeof setTimeout> | undefined;
  private listeners = new Set<() => void>();
  private view: DraftView = NOT_READY;
  private readonly hooks: DraftBookHooks;

  constructor(hooks: DraftBookHooks) {
    this.hooks = hooks;
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  snapshot = (): DraftView => this.view;

  private changed() {
    const entry = this.current;
    if (!entry) {
      this.view = NOT_READY;
    } else {
      const status = draft_status(entry);
      this.view = {
        input: entry.ready ? entry.input : {},
        sourceId: entry.ready ? entry.sourceId : null,
        ready: entry.ready,
        status,
        retryLabel: entry.error.includes(MARK_CONFLICT) ? "复制当前内容并读取最新草稿" : "重试",
        offersRetry: status.includes("尚未") || status.includes("失败"),
      };
    }
    for (const listener of [...this.listeners]) listener();
  }

  /** True while a draft has changes the service has not acknowledged; the shell asks before the
   *  page is closed then. */
  has_unsaved(): boolean {
    return [...this.entries.values()].some((entry) => entry.dirty || entry.saving !== null);
  }

  /** The account the keeper works for; saves of another account's drafts stop. */
  set_account(accountId: string) {
    this.account = accountId;
  }

  /** The form shows the draft of `key` (called on every change of key, fields or seed). */
  select(key: DraftKey) {
    this.fields = key.fields;
    const wanted = draft_key(key.accountId, key.profileId, key.toolId);
    const nonce = key.seed?.nonce ?? "";
    if (this.current !== null && wanted === this.current.key && nonce === this.seedNonce) return;
    if (this.current === null && wanted === "" && this.entries.size === 0) return;
    if (wanted === "") {
      this.forget();
      return;
    }
    this.seedNonce = nonce;
    this.leave_current();
    let entry = this.entries.get(wanted);
    if (!entry) {
      entry = {
        key: wanted,
        accountId: key.accountId,
        profileId: key.profileId,
        toolId: key.toolId,
        input: {},
        sourceId: null,
        version: 0,
        dirty: false,
        error: "",
        saving: null,
        ready: false,
        appliedSeed: "",
      };
      this.entries.set(wanted, entry);
    }
    this.current = entry;
    this.changed();
    void this.open(entry, key.seed);
  }

  /** The form closed: its unsaved edits are saved now rather than after the delay. */
  release() {
    this.leave_current();
    this.current = null;
    this.seedNonce = "";
    this.changed();
  }

  /** The account changed or there is no draft key: every draft kept so far is forgotten, so none
   *  of a former account holds up the next one's flushes. An unsaved one is sent once more first
   *  and fails as the former account's. */
  forget() {
    this.leave_current();
    this.entries.clear();
    this.current = null;
    this.seedNonce = "";
    this.changed();
  }

  private leave_current() {
    clearTimeout(this.timer);
    this.timer = undefined;
    const previous = this.current;
    if (previous && previous.dirty && previous.error === "") this.save(previous).catch(() => undefined);
  }

  private still_current(entry: Entry) {
    return this.current === entry;
  }

  private take_reply(entry: Entry, draft: ToolDraft) {
    entry.input = with_single_option_defaults(this.fields, draft.input);
    entry.sourceId = draft.sourceId;
    entry.version = draft.version;
    entry.ready = true;
  }

  private async open(entry: Entry, seed: HandoffSeed | null) {
    try {
      if (entry.saving) await entry.saving.catch(() => undefined);
      if (!this.still_current(entry)) return;
      if (!(entry.ready && entry.dirty)) {
        entry.ready = false;
        this.changed();
        const draft = await fetch_tool_draft(this.hooks.request(), entry.profileId, entry.toolId);
        if (!this.still_current(entry)) return;
        this.take_reply(entry, draft);
        this.changed();
      }
      if (
        seed &&
        seed.profileId === entry.profileId &&
        seed.moduleId === entry.toolId &&
        seed.nonce !== entry.appliedSeed
      ) {
        if (seed.expectedVersion !== undefined && seed.expectedVersion !== entry.version)
          throw new Error(TEXT_SEED_REFUSED);
        entry.appliedSeed = seed.nonce;
        entry.input = with_single_option_defaults(this.fields, seed.input);
        entry.sourceId = seed.sourceId;
        entry.dirty = true;
        entry.error = "";
        this.schedule(entry);
        this.changed();
      }
    } catch (failure) {
      if (!this.still_current(entry)) return;
      const message = error_message(failure);
      entry.error = message;
      this.hooks.setPageError(message.includes(MARK_SEED_REFUSED) ? message : TEXT_READ_FAILED + message);
      this.changed();
    }
  }

  private schedule(entry: Entry) {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.save(entry).catch(() => undefined);
    }, DRAFT_SAVE_DELAY_MS);
  }

  /** An edit of the form: a new values object, or a change of the current one. */
  set_input(change: ToolValues | ((values: ToolValues) => ToolValues)) {
    const entry = this.current;
    if (!entry || !entry.ready) return;
    entry.input = typeof change === "function" ? change(entry.input) : change;
    entry.dirty = true;
    if (entry.error !== "") {
      entry.error = "";
      this.hooks.setPageError("");
    }
    this.schedule(entry);
    this.changed();
  }

  private save(entry: Entry): Promise<void> {
    if (entry.saving) return entry.saving;
    if (!entry.dirty) return Promise.resolve();
    if (entry.error !== "") return Promise.reject(new Error(entry.error));
    const run = Promise.resolve()
      .then(async () => {
        while (entry.dirty) {
          if (entry.accountId !== this.account) throw new Error(TEXT_ACCOUNT_CHANGED);
          const input = { ...entry.input };
          const sourceId = entry.sourceId;
          entry.version = await save_tool_draft(this.hooks.request(), {
            profileId: entry.profileId,
            moduleId: entry.toolId,
            input,
            sourceId,
            version: entry.version,
          });
          entry.dirty = JSON.stringify(entry.input) !== JSON.stringify(input) || entry.sourceId !== sourceId;
          entry.error = "";
        }
      })
      .catch((failure: unknown) => {
        const message = error_message(failure);
        entry.error = message;
        this.hooks.setPageError(TEXT_SAVE_FAILED + message);
        throw failure instanceof Error ? failure : new Error(message);
      })
      .finally(() => {
        entry.saving = null;
        this.changed();
      });
    entry.saving = run;
    this.changed();
    return run;
  }

  /** Saves the current draft, or every draft, that has unsaved changes; the first failure ends it. */
  async flush(all = false) {
    clearTimeout(this.timer);
    this.timer = undefined;
    const entries = all ? [...this.entries.values()] : this.current ? [this.current] : [];
    for (const entry of entries) {
      if (entry.dirty || entry.saving) await this.save(entry);
    }
  }

  /** The retry under the form: after a conflict, copies the labelled values and reads the latest
   *  draft; a draft that could not be read is read again; otherwise the save is tried again. */
  async retry() {
    const entry = this.current;
    if (!entry) return;
    try {
      const conflict = entry.error.includes(MARK_CONFLICT);
      if (conflict) await this.hooks.writeClipboard(labelled_values(this.fields, entry.input));
      if (conflict || !entry.ready) {
        const draft = await fetch_tool_draft(this.hooks.request(), entry.profileId, entry.toolId);
        if (!this.still_current(entry)) return;
        this.take_reply(entry, draft);
        entry.dirty = false;
        entry.error = "";
        this.hooks.setPageError("");
        this.changed();
        return;
      }
      entry.error = "";
      this.changed();
      await this.save(entry);
      this.hooks.setPageError("");
    } catch (failure) {
      this.hooks.setPageError(error_message(failure));
    }
  }
}
