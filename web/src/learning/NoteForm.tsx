import { useEffect, useRef, useState, type FormEvent } from "react";
import type { RequestFunction } from "../native/request_client";
import { error_message } from "../native/request_error";
import { useShellStep } from "../shell";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useSingleFlight } from "../ui/useSingleFlight";
import { formatBeijingTime } from "../ui/formatting";
import type { LessonRecord, NoteRecord } from "./learning_records";
import { createNoteDraftSync } from "./note_draft_sync";
import { isNoteChanged, newNoteEditorState, noteStatusLine, readNoteDraft, type NoteEditorState } from "./note_draft";
import { unsavedNotes } from "./unsaved_note_store";
import { useDraftSync } from "./use_draft_sync";

export interface NoteSaveBody {
  draftVersion: number;
  enrollmentId: string;
  lessonId: string;
  content: string;
  bottleneck: string;
  expectedVersion: number;
}

export interface NoteFormProps {
  accountId: string;
  enrollmentId: string;
  lesson: LessonRecord;
  saved: NoteRecord | null;
  focusCount: number;
  /** POST /note, then the snapshot read again and the notice; fails with the request's error. */
  saveNote: (body: NoteSaveBody) => Promise<unknown>;
  reread: () => Promise<unknown>;
  onClose: () => void;
  request: RequestFunction;
}

type Work = "save" | "discard" | "keep" | "take";

/** The note editor of one lesson; made anew for each account, enrolment and lesson. */
export function NoteForm({
  accountId,
  enrollmentId,
  lesson,
  saved,
  focusCount,
  saveNote,
  reread,
  onClose,
  request,
}: NoteFormProps) {
  const [kept] = useState(() => unsavedNotes.read(accountId, enrollmentId, lesson.id));
  const [editor, setEditor] = useState<NoteEditorState>(
    () => kept ?? newNoteEditorState(accountId, enrollmentId, lesson.id, saved),
  );
  const { sync, view } = useDraftSync(() =>
    createNoteDraftSync(request, editor, kept !== undefined, (restored) => {
      setEditor(restored);
      unsavedNotes.write(restored);
    }),
  );
  const [formError, setFormError] = useState("");
  const [confirming, setConfirming] = useState(false);
  const { busy, run } = useSingleFlight<Work>();
  const saving = busy !== null;
  const firstArea = useRef<HTMLTextAreaElement>(null);

  // A pending update installs only after the draft is on the service.
  useShellStep("before-update", async () => {
    if (sync?.hasPendingChanges()) await sync.flush();
  });

  // The text area is disabled until the draft's first read: a focus asked for earlier waits.
  const focusWanted = useRef(true);
  useEffect(() => {
    focusWanted.current = true;
  }, [focusCount]);
  useEffect(() => {
    if (!focusWanted.current || !view.ready) return;
    const frame = requestAnimationFrame(() => {
      const area = firstArea.current;
      if (!area || area.disabled) return;
      focusWanted.current = false;
      area.scrollIntoView({ block: "center" });
      area.focus({ preventScroll: true });
    });
    return () => cancelAnimationFrame(frame);
  }, [focusCount, view.ready]);

  const savedVersion = saved?.version ?? 0;
  const stale = savedVersion !== editor.baseline.version;
  const changed = isNoteChanged(editor);
  const locked = saving || !view.ready;

  const change = (next: NoteEditorState) => {
    setEditor(next);
    unsavedNotes.write(next);
    setConfirming(false);
    sync?.update(next);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!sync || stale || !view.ready || view.error) return;
    void run("save", async () => {
      setFormError("");
      try {
        const draftVersion = await sync.flush();
        await saveNote({
          draftVersion,
          enrollmentId,
          lessonId: lesson.id,
          content: editor.content,
          bottleneck: editor.bottleneck,
          expectedVersion: editor.baseline.version,
        });
        unsavedNotes.remove(accountId, enrollmentId, lesson.id);
        onClose();
      } catch (failure) {
        setFormError(error_message(failure));
        reread().catch(() => undefined);
      }
    });
  };

  const discard = () =>
    run("discard", async () => {
      if (!sync) return;
      try {
        await sync.clear();
        unsavedNotes.remove(accountId, enrollmentId, lesson.id);
        onClose();
      } catch (failure) {
        setFormError(error_message(failure));
      }
    });

  const resolve = (choice: "keep" | "take") =>
    run(choice, async () => {
      if (!sync) return;
      setFormError("");
      try {
        await sync.resolve(choice);
      } catch (failure) {
        setFormError(error_message(failure));
      }
    });

  const acceptSaved = () => {
    if (!saved) return;
    change({
      ...editor,
      baseline: { content: saved.content, bottleneck: saved.bottleneck, version: saved.version },
    });
  };

  const other = view.conflict ? readNoteDraft(view.conflict.data) : null;

  return (
    <form className="note-form" onSubmit={submit} aria-label={lesson.title + " · 学习笔记"}>
      <h3>{lesson.title + " · 学习笔记"}</h3>
      <label className="field">
        <span>今天学到了什么</span>
        <textarea
          ref={firstArea}
          rows={5}
          required
          maxLength={30_000}
          value={editor.content}
          disabled={locked}
          onChange={(event) => change({ ...editor, content: event.target.value })}
        />
      </label>
      <label className="field">
        <span>还卡在哪里（选填）</span>
        <textarea
          rows={2}
          maxLength={2_000}
          value={editor.bottleneck}
          disabled={locked}
          onChange={(event) => change({ ...editor, bottleneck: event.target.value })}
        />
      </label>
      <p className="muted" role="status">
        {noteStatusLine(view.status)}
      </p>
      {view.error && !view.conflict ? (
        <button type="button" className="text-button" onClick={() => void sync?.retry()}>
          重试草稿保存
        </button>
      ) : null}
      {view.conflict ? (
        <div className="profile-comparison" role="group" aria-label="核对另一份笔记草稿">
          <strong>核对另一份笔记草稿</strong>
          <p className="preserve">{other && other.content !== "" ? other.content : "另一页面已清除草稿"}</p>
          {other?.bottleneck ? <p className="preserve">{"卡壳点：" + other.bottleneck}</p> : null}
          <button type="button" className="text-button" disabled={saving} onClick={() => void resolve("keep")}>
            已核对，保留上方填写
          </button>
          <button type="button" className="text-button" disabled={saving} onClick={() => void resolve("take")}>
            采用这份草稿
          </button>
        </div>
      ) : null}
      {stale && saved ? (
        <div className="profile-comparison" role="group" aria-label="核对最新笔记">
          <strong>这份笔记有新内容，请先核对</strong>
          <p>上方保留你的填写。以下是最新保存的笔记：</p>
          <small className="muted">{formatBeijingTime(saved.created) + " 保存（北京时间）"}</small>
          <p className="preserve">{saved.content}</p>
          <p className="preserve">{"卡壳点：" + (saved.bottleneck || "未填写")}</p>
          <button type="button" className="text-button" disabled={locked} onClick={acceptSaved}>
            已核对，保留我的填写继续编辑
          </button>
          <small className="muted">核对后仍需点击“保存笔记”。保存时会保留上一版。</small>
        </div>
      ) : null}
      <ErrorAlert text={formError} />
      {confirming ? (
        <div role="group" aria-label="放弃尚未保存的文字？">
          <strong>放弃尚未保存的文字？</strong>
          <p>只放弃这次填写，已经保存的笔记和旧版本都会保留。</p>
          <button type="button" className="button secondary" onClick={() => setConfirming(false)}>
            继续填写
          </button>
          <button type="button" className="button" disabled={saving} onClick={() => void discard()}>
            确认放弃本次填写
          </button>
        </div>
      ) : (
        <div>
          <button type="submit" className="button" disabled={saving || stale || !view.ready || view.error !== ""}>
            {busy === "save" ? "正在保存…" : "保存笔记"}
          </button>
          {changed ? (
            <button type="button" className="button secondary" disabled={locked} onClick={() => setConfirming(true)}>
              放弃本次填写
            </button>
          ) : (
            <button type="button" className="button secondary" disabled={locked} onClick={onClose}>
              收起笔记编辑
            </button>
          )}
        </div>
      )}
    </form>
  );
}
