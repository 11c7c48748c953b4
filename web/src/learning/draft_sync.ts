// A draft kept on the service while an editor is open: saved 500 ms after the last edit, one
// save at a time, against the stored version so that two editors of one draft never overwrite
// each other unseen. Shared by the note editor and the lesson editor.
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { readStoredDraft, readVersionReply, type StoredDraft } from "./saved_version_replies";

export const DRAFT_SAVE_DELAY_MS = 500;
const VERSION_CONFLICT = "已有更新";
const TEXT_CHECK_DRAFT = "请先核对草稿";
const TEXT_CHANGED_AGAIN = "草稿再次更新，请核对现在显示的内容";

export interface DraftSyncSettings<State, Data> {
  endpoint: string;
  /** Sent as the query of a read and merged into every POST body. */
  scope: Record<string, string>;
  /** The kind of draft in texts: "笔记", "课程". */
  label: string;
  data: (state: State) => Data;
  same: (a: Data, b: Data) => boolean;
  /** The stored data as this editor reads it; null when there is none or it is unreadable. */
  read: (stored: unknown) => Data | null;
  /** The editor state that shows the stored data (or none) in place of `current`. */
  restore: (current: State, stored: Data | null) => State;
}

/** What an editor shows of its draft; a new object on every change. */
export interface DraftSyncView {
  ready: boolean;
  error: string;
  conflict: StoredDraft | null;
  status: string;
  /** Unsaved edits or a save under way. */
  pendingChanges: boolean;
}

export type ResolveChoice = "keep" | "take";

export class DraftSync<State, Data> {
  private draft: State;
  private version = 0;
  private stored = false;
  private ready = false;
  private dirty = false;
  private error = "";
  private conflict: StoredDraft | null = null;
  private saving: Promise<void> | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private closed = false;
  private local: boolean;
  private listeners = new Set<() => void>();
  private shown: DraftSyncView;

  constructor(
    private readonly request: RequestFunction,
    private readonly settings: DraftSyncSettings<State, Data>,
    initial: State,
    localCopy: boolean,
    /** Called when the draft is replaced from the service, so the editor shows it. */
    private readonly onRestore: (state: State) => void,
  ) {
    this.draft = initial;
    this.local = localCopy;
    this.shown = this.make_view();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  view = (): DraftSyncView => this.shown;

  /** Unsaved edits, a save under way or an error, at the moment of asking. */
  hasPendingChanges(): boolean {
    return this.dirty || this.saving !== null || this.error !== "";
  }

  /** The first read; runs once when the editor opens. */
  async start(): Promise<void> {
    let reply: StoredDraft;
    try {
      reply = await this.read_stored();
    } catch (failure) {
      if (this.closed) return;
      this.error = error_message(failure);
      this.emit();
      return;
    }
    if (this.closed) return;
    this.apply_first_read(reply, this.local, this.settings.data(this.draft));
    this.emit();
  }

  update(draft: State): void {
    this.draft = draft;
    this.dirty = true;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.save().catch(() => undefined);
    }, DRAFT_SAVE_DELAY_MS);
    this.emit();
  }

  /** Saves pending edits now and gives the stored version they were saved as. */
  async flush(): Promise<number> {
    clearTimeout(this.timer);
    this.timer = undefined;
    await this.save();
    return this.version;
  }

  async retry(): Promise<void> {
    try {
      if (!this.ready) {
        const reply = await this.read_stored();
        if (this.closed) return;
        const conflicted = this.apply_first_read(reply, this.local || this.dirty, this.settings.data(this.draft));
        this.emit();
        if (conflicted) return;
      }
      this.error = "";
      this.emit();
      await this.save();
    } catch (failure) {
      this.error = error_message(failure);
      this.emit();
    }
  }

  /** Settles a conflict: keep this editor's text (saved over the newer version) or take the
   *  stored draft. Fails, showing the newest draft, when the store moved on again meanwhile. */
  async resolve(choice: ResolveChoice): Promise<void> {
    const reply = await this.read_stored();
    if (this.conflict && reply.version !== this.conflict.version) {
      this.conflict = reply;
      this.emit();
      throw new Error(TEXT_CHANGED_AGAIN);
    }
    this.version = reply.version;
    this.stored = reply.data !== null;
    this.conflict = null;
    this.error = "";
    this.ready = true;
    if (choice === "keep") {
      this.dirty = true;
      this.emit();
      await this.save();
      return;
    }
    this.draft = this.settings.restore(this.draft, this.settings.read(reply.data));
    this.dirty = false;
    this.onRestore(this.draft);
    this.emit();
  }

  /** Discards the stored draft after saving pending edits, so nothing of another page is lost
   *  unseen. */
  async clear(): Promise<void> {
    await this.flush();
    const reply = readVersionReply(
      await this.request(this.settings.endpoint, { ...this.settings.scope, clear: true, version: this.version }),
    );
    this.version = reply.version;
    this.stored = false;
    this.dirty = false;
    this.emit();
  }

  /** The editor's content was committed elsewhere (a lesson published): start over from it. */
  async committed(draft: State): Promise<void> {
    if (this.closed) return;
    const reply = await this.read_stored();
    if (this.closed) return;
    this.draft = draft;
    this.version = reply.version;
    this.stored = reply.data !== null;
    this.dirty = false;
    this.error = "";
    if (this.stored) {
      this.conflict = reply;
      this.error = "另一页面的草稿已有更新，请核对后再处理";
    }
    this.emit();
  }

  /** The editor goes away: pending edits are saved once more, a failure is let go. */
  close(): void {
    this.closed = true;
    clearTimeout(this.timer);
    this.timer = undefined;
    if (this.ready && this.dirty && this.error === "") this.save().catch(() => undefined);
  }

  private read_stored(): Promise<StoredDraft> {
    const query = new URLSearchParams(this.settings.scope).toString();
    return this.request(`${this.settings.endpoint}?${query}`).then(readStoredDraft);
  }

  /** Applies the first successful read; true when it found a conflict. */
  private apply_first_read(reply: StoredDraft, local: boolean, compared: Data): boolean {
    this.version = reply.version;
    this.stored = reply.data !== null;
    this.ready = true;
    const stored = this.settings.read(reply.data);
    if (stored !== null && local && !this.settings.same(compared, stored)) {
      this.conflict = reply;
      this.error = "另一页面的" + this.settings.label + "草稿已有更新，请核对后再处理";
      this.dirty = true;
      return true;
    }
    if (stored !== null) {
      this.draft = this.settings.restore(this.draft, stored);
      this.onRestore(this.draft);
    } else if (local) {
      this.update(this.draft);
    }
    return false;
  }

  private save(): Promise<void> {
    if (this.saving) return this.saving;
    if (!this.ready || this.conflict || this.error) {
      return Promise.reject(new Error(this.error || TEXT_CHECK_DRAFT));
    }
    this.saving = this.save_loop().finally(() => {
      this.saving = null;
      this.emit();
    });
    this.emit();
    return this.saving;
  }

  private async save_loop(): Promise<void> {
    while (this.dirty) {
      const sent = this.settings.data(this.draft);
      try {
        const reply = readVersionReply(
          await this.request(this.settings.endpoint, { ...this.settings.scope, data: sent, version: this.version }),
        );
        this.version = reply.version;
        this.stored = true;
        this.dirty = !this.settings.same(this.settings.data(this.draft), sent);
      } catch (failure) {
        this.error = error_message(failure);
        if (this.error.includes(VERSION_CONFLICT)) {
          this.conflict = await this.read_stored().catch(() => this.conflict);
        }
        this.emit();
        throw failure;
      }
      this.emit();
    }
  }

  private status_text(): string {
    const { label } = this.settings;
    if (this.error) return "草稿尚未保存：" + this.error;
    if (!this.ready) return "正在读取" + label + "草稿…";
    if (this.dirty || this.saving) return "正在保存" + label + "草稿…";
    return this.stored ? "草稿已保存，可在重新打开后恢复" : "填写后自动保存草稿";
  }

  private make_view(): DraftSyncView {
    return {
      ready: this.ready,
      error: this.error,
      conflict: this.conflict,
      status: this.status_text(),
      pendingChanges: this.dirty || this.saving !== null,
    };
  }

  private emit(): void {
    this.shown = this.make_view();
    for (const listener of this.listeners) listener();
  }
}
