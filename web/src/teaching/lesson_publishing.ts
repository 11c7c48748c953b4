// The texts of the lesson editor that follow the lesson's publishing state: whether the lesson is
// already published, whether the teacher ticked the confirmation, whether a save runs.

export interface PublishingState {
  published: boolean;
  confirmed: boolean;
  saving: boolean;
}

export function lessonEditorNote(published: boolean): string {
  return published
    ? "这节课已发布。编辑会单独保存为草稿，确认更新前，学员继续看到原版。"
    : "填写自动保存为本人草稿，检查并确认后才发布到班级。";
}

export function confirmationLabel(published: boolean): string {
  return "我已检查，确认" + (published ? "更新已发布课程" : "发布到所选班级");
}

export function submitText({ published, confirmed, saving }: PublishingState): string {
  if (saving) return "正在保存…";
  if (confirmed) return published ? "确认更新课程" : "确认发布";
  return published ? "保存修改草稿" : "保存草稿";
}

/** Whether a lesson's published version moved on from the one the draft was written against. */
export function hasNewerLesson(lessonVersion: number | undefined, draftLessonVersion: number): boolean {
  return lessonVersion !== undefined && lessonVersion !== draftLessonVersion;
}
