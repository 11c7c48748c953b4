import { useEffect, useState, type FormEvent } from "react";
import type { ResolveChoice } from "../learning/draft_sync";
import type { LessonRecord } from "../learning/learning_records";
import { readVersionReply } from "../learning/saved_version_replies";
import { toolName, type ToolEntry } from "../learning/learning_rules";
import { useDraftSync } from "../learning/use_draft_sync";
import { useLearningSave } from "../learning/use_learning_save";
import { error_message } from "../native/request_error";
import { useBusy, useRequests, useSetNotice, useSetPageError } from "../shell";
import { LabeledField } from "../ui/LabeledField";
import { lessonToDraft, readLessonDraft, toggleRecommended, type LessonDraft } from "./lesson_draft";
import { createLessonDraftSync } from "./lesson_draft_sync";
import { lessonDrafts } from "./lesson_draft_store";
import { confirmationLabel, hasNewerLesson, lessonEditorNote, submitText } from "./lesson_publishing";

const TEXT_CHECK_DRAFT = "请先核对草稿";

export interface LessonPlace {
  key: string;
  classId: string;
  day: number;
  lesson: LessonRecord | undefined;
}

function toolNames(tools: readonly ToolEntry[], ids: readonly string[]): string {
  return ids.length === 0 ? "无" : ids.map((id) => toolName(tools, id)).join("、");
}

/** The editor of one lesson (class and day): a draft saved as the teacher writes, published only
 *  after the teacher ticks the confirmation. */
export function LessonEditor({ place, tools }: { place: LessonPlace; tools: readonly ToolEntry[] }) {
  const { key, classId, day, lesson } = place;
  const published = lesson?.status === "published";
  const { shell_request } = useRequests();
  const busy = useBusy();
  const setNotice = useSetNotice();
  const setPageError = useSetPageError();
  const save = useLearningSave();

  const [draft, setDraft] = useState<LessonDraft>(() => lessonDrafts.copy(key) ?? lessonToDraft(lesson));
  const [confirmed, setConfirmed] = useState(false);
  const [running, setRunning] = useState(false);
  const [latestOpen, setLatestOpen] = useState(false);
  const [previewOpen, setPreviewOpen] = useState(false);
  const [discardAsked, setDiscardAsked] = useState(false);

  const { sync, view } = useDraftSync(() =>
    createLessonDraftSync(shell_request, place, draft, lessonDrafts.copy(key) !== undefined, (restored) => {
      setDraft(restored);
      lessonDrafts.keep(key, restored);
      setConfirmed(false);
    }),
  );

  useEffect(() => {
    if (!sync) return;
    lessonDrafts.register(key, { flush: () => sync.flush(), pending: () => sync.hasPendingChanges() });
  }, [sync, key]);

  const locked = busy || running || !view.ready || sync === null;

  const edit = (next: LessonDraft) => {
    setDraft(next);
    lessonDrafts.keep(key, next);
    sync?.update(next);
    setConfirmed(false);
  };

  const run = async (work: () => Promise<void>) => {
    if (running) return;
    setRunning(true);
    try {
      await work();
    } finally {
      setRunning(false);
    }
  };

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (!sync) return;
    void run(async () => {
      let draftVersion: number;
      try {
        draftVersion = await sync.flush();
      } catch (failure) {
        setPageError(error_message(failure, TEXT_CHECK_DRAFT));
        return;
      }
      if (!confirmed) {
        setNotice("课程草稿已保存，尚未发布");
        return;
      }
      const body = {
        classId,
        day,
        title: draft.title,
        content: draft.content,
        recommended: draft.recommended,
        lessonVersion: draft.lessonVersion,
        expectedVersion: draft.lessonVersion,
        draftVersion,
        publish: true,
      };
      const reply = await save(
        async () => readVersionReply(await shell_request("/lesson", body)),
        "课程已发布到所选班级",
      );
      if (!reply) return;
      const next = { ...draft, lessonVersion: reply.version };
      setDraft(next);
      lessonDrafts.drop(key);
      setConfirmed(false);
      setLatestOpen(false);
      await sync.committed(next).catch((failure: unknown) => setPageError(error_message(failure)));
    });
  };

  const discard = () =>
    void run(async () => {
      if (!sync) return;
      try {
        await sync.clear();
      } catch (failure) {
        setPageError(error_message(failure, TEXT_CHECK_DRAFT));
        return;
      }
      lessonDrafts.drop(key);
      setDraft(lessonToDraft(lesson));
      setConfirmed(false);
      setDiscardAsked(false);
      setNotice("未发布修改已撤销");
    });

  const resolve = (choice: ResolveChoice) =>
    void sync?.resolve(choice).catch((failure: unknown) => setPageError(error_message(failure)));

  const other = view.conflict ? readLessonDraft(view.conflict.data) : null;

  return (
    <form onSubmit={submit}>
      {lesson && hasNewerLesson(lesson.version, draft.lessonVersion) ? (
        <div className="profile-comparison">
          <p>{"这节课已有第 " + lesson.version + " 版。当前填写不会被自动替换。"}</p>
          <button
            type="button"
            className="text-button"
            aria-expanded={latestOpen}
            onClick={() => setLatestOpen(!latestOpen)}
          >
            查看最新版本
          </button>
          {latestOpen ? (
            <div>
              <h3>{lesson.title}</h3>
              <p className="preserve">{lesson.content}</p>
              <p>{"推荐工具：" + toolNames(tools, lesson.recommended)}</p>
              <button
                type="button"
                className="button secondary"
                disabled={locked}
                onClick={() => {
                  edit(lessonToDraft(lesson));
                  setLatestOpen(false);
                }}
              >
                采用最新版本，替换当前填写
              </button>
              <button
                type="button"
                className="button secondary"
                disabled={locked}
                onClick={() => {
                  edit({ ...draft, lessonVersion: lesson.version });
                  setLatestOpen(false);
                }}
              >
                已核对，保留当前填写
              </button>
            </div>
          ) : null}
        </div>
      ) : null}
      <p className="muted">{lessonEditorNote(published)}</p>
      <LabeledField label="课程标题">
        <input
          maxLength={100}
          required={confirmed}
          disabled={locked}
          value={draft.title}
          onChange={(event) => edit({ ...draft, title: event.target.value })}
        />
      </LabeledField>
      <LabeledField label="课程内容">
        <textarea
          rows={8}
          maxLength={30000}
          required={confirmed}
          disabled={locked}
          placeholder="粘贴整理好的课程内容，检查后发布。"
          value={draft.content}
          onChange={(event) => edit({ ...draft, content: event.target.value })}
        />
      </LabeledField>
      <fieldset className="recommend-tools" disabled={locked}>
        <legend>推荐工具（选填，可多选）</legend>
        {tools
          .filter((tool) => tool.enabled === true)
          .map((tool) => (
            <label key={tool.id} className="check-line">
              <input
                type="checkbox"
                checked={draft.recommended.includes(tool.id)}
                onChange={(event) => edit(toggleRecommended(draft, tool.id, event.target.checked))}
              />
              {tool.name || tool.id}
            </label>
          ))}
      </fieldset>
      <p className="muted" role="status">
        {view.status}
      </p>
      {view.error && !view.conflict ? (
        <button type="button" className="text-button" onClick={() => void sync?.retry()}>
          重试保存草稿
        </button>
      ) : null}
      {view.conflict ? (
        <div className="profile-comparison">
          <h3>另一页面的课程草稿已有更新</h3>
          <p>{other ? other.title : "草稿已清除"}</p>
          <p className="preserve">{other && other.content !== "" ? other.content : "没有待保存正文。"}</p>
          <button type="button" className="button secondary" onClick={() => resolve("keep")}>
            已核对，保留当前草稿
          </button>
          <button type="button" className="button secondary" onClick={() => resolve("take")}>
            采用另一页面的草稿
          </button>
        </div>
      ) : null}
      <button
        type="button"
        className="text-button"
        aria-expanded={previewOpen}
        onClick={() => setPreviewOpen(!previewOpen)}
      >
        {previewOpen ? "收起预览" : "预览课程内容"}
      </button>
      {previewOpen ? (
        <div className="course-preview">
          <h3>{draft.title || "尚未填写标题"}</h3>
          <p className="preserve">{draft.content || "尚未填写课程内容"}</p>
        </div>
      ) : null}
      <label className="check-line">
        <input
          type="checkbox"
          checked={confirmed}
          disabled={locked || view.conflict !== null}
          onChange={(event) => setConfirmed(event.target.checked)}
        />
        {confirmationLabel(published)}
      </label>
      <div className="inline-actions">
        <button type="submit" className="button" disabled={locked || view.error !== ""}>
          {submitText({ published, confirmed, saving: running || busy })}
        </button>
        <button type="button" className="text-button" disabled={locked} onClick={() => setDiscardAsked(true)}>
          撤销未发布修改
        </button>
      </div>
      {discardAsked ? (
        <div className="profile-comparison" role="group" aria-label="撤销未发布修改">
          <p>确认撤销这一课的未发布修改？已发布课程保留。</p>
          <button type="button" className="button secondary" onClick={() => setDiscardAsked(false)}>
            继续编辑
          </button>
          <button type="button" className="button" disabled={locked} onClick={discard}>
            确认撤销修改
          </button>
        </div>
      ) : null}
    </form>
  );
}
