import { useState, type FormEvent } from "react";
import { freshIdentity, identityFor } from "../learning/request_identity";
import type { EnrollmentRecord } from "../learning/learning_records";
import type { ManagementAccount } from "../staff/management_api";
import { LabeledField } from "../ui/LabeledField";
import { read_form } from "../ui/read_form";
import { SingleSelect } from "../ui/SingleSelect";
import type { TeachingClass } from "./teaching_records";
import type { TeachingSave } from "./useTeachingSave";

interface FormServices {
  save: TeachingSave;
  busy: boolean;
}

/** "新建班级": the same content re-sent after a failure carries the same request id. */
export function NewClassForm({ teachers, save, busy }: FormServices & { teachers: ManagementAccount[] }) {
  const [identity, setIdentity] = useState(freshIdentity);
  const [title, setTitle] = useState("");
  const [startDate, setStartDate] = useState("");

  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const entries = read_form(event);
    const sent = identityFor(identity, entries);
    setIdentity(sent);
    const saved = await save("/class-create", { ...entries, requestId: sent.id }, "班级已创建，可以安排学员入营");
    if (!saved) return;
    setTitle("");
    setStartDate("");
    setIdentity(freshIdentity());
  };

  return (
    <details>
      <summary>新建班级</summary>
      <form className="teaching-form" onSubmit={(event) => void submit(event)}>
        <LabeledField label="班级名称">
          <input
            name="title"
            required
            maxLength={100}
            placeholder="例如：9月门店实战营"
            value={title}
            onChange={(event) => setTitle(event.target.value)}
          />
        </LabeledField>
        <LabeledField label="负责讲师">
          <SingleSelect name="teacherId" required aria-label="新班级负责讲师">
            <option value="">请选择讲师</option>
            {teachers.map((teacher) => (
              <option key={teacher.id} value={teacher.id}>
                {teacher.name}
              </option>
            ))}
          </SingleSelect>
        </LabeledField>
        <LabeledField label="开营日期">
          <input
            name="startDate"
            type="date"
            required
            value={startDate}
            onChange={(event) => setStartDate(event.target.value)}
          />
        </LabeledField>
        {teachers.length === 0 ? <p className="muted">还没有有效讲师账号，请先由技术管理配置人员。</p> : null}
        <button type="submit" className="button" disabled={busy || teachers.length === 0}>
          创建班级
        </button>
      </form>
    </details>
  );
}

/** "调整班级": sends the title and teacher the form was opened with, so a stale change is refused. */
export function ClassAdjustForm({
  teachingClass,
  teachers,
  save,
  busy,
  onClose,
}: FormServices & { teachingClass: TeachingClass; teachers: ManagementAccount[]; onClose: () => void }) {
  const [opened] = useState(() => ({ title: teachingClass.title, teacherId: teachingClass.teacher_id }));
  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const entries = read_form(event);
    const body = {
      title: entries.title ?? "",
      teacherId: entries.teacherId ?? "",
      id: teachingClass.id,
      expectedTitle: opened.title,
      expectedTeacherId: opened.teacherId,
    };
    if (await save("/class-update", body, "班级安排已更新")) onClose();
  };
  const preset = teachers.some((teacher) => teacher.id === opened.teacherId) ? opened.teacherId : teachers[0]?.id;
  return (
    <form className="teaching-form editing-teaching" onSubmit={(event) => void submit(event)}>
      <h3>调整班级</h3>
      <LabeledField label="班级名称">
        <input name="title" required maxLength={100} defaultValue={opened.title} />
      </LabeledField>
      <LabeledField label="负责讲师">
        <SingleSelect name="teacherId" required defaultValue={preset} aria-label="调整负责讲师">
          {teachers.map((teacher) => (
            <option key={teacher.id} value={teacher.id}>
              {teacher.name}
            </option>
          ))}
        </SingleSelect>
      </LabeledField>
      <p className="muted">更换讲师后，原讲师不再访问本班，课程和学员记录保留。已有开营日程保持不变。</p>
      <button type="submit" className="button" disabled={busy}>
        确认更新
      </button>
      <button type="button" className="button secondary" onClick={onClose}>
        取消
      </button>
    </form>
  );
}

/** "更换助教": hands one enrolment to another assistant against the assistant shown when opened. */
export function AssistantHandoverForm({
  enrollment,
  assistants,
  save,
  busy,
  onClose,
}: FormServices & { enrollment: EnrollmentRecord; assistants: ManagementAccount[]; onClose: () => void }) {
  const [expectedAssistantId] = useState(() => enrollment.assistant_id ?? "");
  const submit = async (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    const body = {
      assistantId: read_form(event).assistantId ?? "",
      enrollmentId: enrollment.id,
      expectedAssistantId,
    };
    if (await save("/enrollment-assistant", body, "助教已更新，跟进记录已交接")) onClose();
  };
  return (
    <form className="teaching-form editing-teaching" onSubmit={(event) => void submit(event)}>
      <h3>{"更换助教 · " + enrollment.student}</h3>
      <LabeledField label="新助教">
        <SingleSelect name="assistantId" required defaultValue={expectedAssistantId} aria-label="新助教">
          {assistants.map((assistant) => (
            <option key={assistant.id} value={assistant.id}>
              {assistant.name}
            </option>
          ))}
        </SingleSelect>
      </LabeledField>
      <p className="muted">原助教失去这次报名的访问权限，已有笔记、打卡和沟通记录保留。</p>
      <button type="submit" className="button" disabled={busy || assistants.length === 0}>
        确认交接
      </button>
      <button type="button" className="button secondary" onClick={onClose}>
        取消
      </button>
    </form>
  );
}
