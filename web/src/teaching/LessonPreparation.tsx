import { useState } from "react";
import type { LearningSnapshot } from "../learning/learning_records";
import type { ToolEntry } from "../learning/learning_rules";
import { useAccount, useBusy } from "../shell";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import { readLessonDay } from "./lesson_draft";
import { lessonDraftKey, lessonDrafts } from "./lesson_draft_store";
import { LessonEditor } from "./LessonEditor";
import { draftShortcuts } from "./lesson_shortcuts";

/** "准备与发布课程": a teacher picks a class and day and edits that lesson. */
export function LessonPreparation({ snapshot }: { snapshot: LearningSnapshot }) {
  const account = useAccount();
  const accountId = account.account.id;
  const tools = (account.modules ?? []) as ToolEntry[];
  const busy = useBusy();
  const { classes, lessons } = snapshot;
  const [chosenClass, setChosenClass] = useState("");
  const [day, setDay] = useState(1);
  const [dayText, setDayText] = useState("1");

  if (classes.length === 0) {
    return (
      <section className="panel">
        <h2>还没有分配班级</h2>
        <p>请联系总部安排授课班级后，再准备课程。</p>
      </section>
    );
  }

  const classId = classes.some((entry) => entry.id === chosenClass) ? chosenClass : classes[0].id;
  const shortcuts = draftShortcuts(classes, snapshot.lessonDrafts, lessonDrafts.keptPlaces(accountId));
  const key = lessonDraftKey(accountId, classId, day);
  const lesson = lessons.find((entry) => entry.class_id === classId && entry.day === day);
  const go = (nextClass: string, nextDay: number) => {
    setChosenClass(nextClass);
    setDay(nextDay);
    setDayText(String(nextDay));
  };

  return (
    <section className="panel">
      <h2>准备与发布课程</h2>
      {shortcuts.length > 0 ? (
        <div className="inline-actions">
          {shortcuts.map((shortcut) => (
            <button
              key={shortcut.classId + "/" + shortcut.day}
              type="button"
              className="text-button"
              onClick={() => go(shortcut.classId, shortcut.day)}
            >
              {"继续" + shortcut.classTitle + "第" + shortcut.day + "天草稿"}
            </button>
          ))}
        </div>
      ) : null}
      <div className="two-fields">
        <LabeledField label="我的班级">
          <SingleSelect value={classId} disabled={busy} onChange={(event) => setChosenClass(event.target.value)}>
            {classes.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.title}
              </option>
            ))}
          </SingleSelect>
        </LabeledField>
        <LabeledField label="第几天">
          <input
            type="number"
            min={1}
            max={21}
            required
            disabled={busy}
            value={dayText}
            onChange={(event) => {
              setDayText(event.target.value);
              const next = readLessonDay(event.target.value);
              if (next !== null) setDay(next);
            }}
          />
        </LabeledField>
      </div>
      <LessonEditor key={key} place={{ key, classId, day, lesson }} tools={tools} />
    </section>
  );
}
