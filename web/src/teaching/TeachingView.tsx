import { useMemo, useState } from "react";
import type { EnrollmentRecord } from "../learning/learning_records";
import { error_message } from "../native/request_error";
import { useBusy, useLearning, useManagement } from "../shell";
import { PageSections } from "../ui/PageSections";
import { RecordTable } from "../ui/DataTable";
import { ErrorAlert } from "../ui/ErrorAlert";
import { AssistantHandoverForm, ClassAdjustForm, NewClassForm } from "./ClassForms";
import { EnrollForm } from "./EnrollForm";
import { readTeachingRecords, type TeachingClass, type TeachingRecords } from "./teaching_records";
import {
  activeOfRole,
  classOpeningDate,
  enrollmentScheduleLine,
  matchingEnrollments,
  personName,
  TEXT_NO_ASSISTANT,
  TEXT_UNKNOWN_PERSON,
} from "./teaching_rules";
import { useTeachingSave } from "./useTeachingSave";

/** The teaching page ("/teaching") of headquarters staff: classes, enrolments and hand-overs. */
export default function TeachingView() {
  const management = useManagement();
  const learning = useLearning();
  const read = useMemo(() => {
    try {
      return { records: readTeachingRecords(management, learning), error: "" };
    } catch (failure) {
      return { records: null, error: error_message(failure) };
    }
  }, [management, learning]);
  return (
    <>
      <div className="page-heading">
        <div>
          <h1>班级与带教</h1>
          <p>管理班级、授课范围与学员入营安排。</p>
        </div>
      </div>
      <PageSections />
      {read.records ? <TeachingPanels records={read.records} /> : <ErrorAlert text={read.error} />}
    </>
  );
}

const CLASS_COLUMNS = ["班级", "负责讲师", "开营日期", "操作"];
const ENROLMENT_COLUMNS = ["学员", "班级", "助教", "操作"];

/** One editing form at a time: adjusting a class or handing an enrolment over. */
type Editing = { kind: "class"; record: TeachingClass } | { kind: "handover"; record: EnrollmentRecord } | null;

function TeachingPanels({ records }: { records: TeachingRecords }) {
  const { accounts, classes, enrollments } = records;
  const busy = useBusy();
  const save = useTeachingSave();
  const [editing, setEditing] = useState<Editing>(null);
  const [search, setSearch] = useState("");
  const teachers = useMemo(() => activeOfRole(accounts, "teacher"), [accounts]);
  const assistants = useMemo(() => activeOfRole(accounts, "assistant"), [accounts]);
  const shown = matchingEnrollments(enrollments, search);
  const close = () => setEditing(null);

  return (
    <>
      <section className="panel teaching-management">
        <h2>班级与带教安排</h2>
        <p className="muted">先建班并指定讲师，再为学员安排入营。讲师可自行检查并发布本班课程。</p>
        <NewClassForm teachers={teachers} save={save} busy={busy} />
        <RecordTable
          columns={CLASS_COLUMNS}
          records={classes}
          empty="还没有班级，请先创建。"
          cells={(entry) => [
            entry.title,
            personName(accounts, entry.teacher_id) ?? TEXT_UNKNOWN_PERSON,
            classOpeningDate(entry),
            <button type="button" className="text-button" onClick={() => setEditing({ kind: "class", record: entry })}>
              调整班级
            </button>,
          ]}
        />
        {editing?.kind === "class" ? (
          <ClassAdjustForm
            key={editing.record.id}
            teachingClass={editing.record}
            teachers={teachers}
            save={save}
            busy={busy}
            onClose={close}
          />
        ) : null}
        <h3>学员与助教</h3>
        <div className="field">
          <input
            type="search"
            aria-label="查找带教学员"
            placeholder="输入学员或班级名称查找"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </div>
        <RecordTable
          columns={ENROLMENT_COLUMNS}
          records={shown}
          empty="暂无匹配的报名记录。"
          cells={(enrollment) => [
            enrollment.student,
            <>
              {enrollment.title}
              <small>{enrollmentScheduleLine(enrollment)}</small>
            </>,
            personName(accounts, enrollment.assistant_id) ?? TEXT_NO_ASSISTANT,
            <button
              type="button"
              className="text-button"
              onClick={() => setEditing({ kind: "handover", record: enrollment })}
            >
              更换助教
            </button>,
          ]}
        />
        {editing?.kind === "handover" ? (
          <AssistantHandoverForm
            key={editing.record.id}
            enrollment={editing.record}
            assistants={assistants}
            save={save}
            busy={busy}
            onClose={close}
          />
        ) : null}
      </section>
      <EnrollForm accounts={accounts} classes={classes} save={save} busy={busy} />
    </>
  );
}
