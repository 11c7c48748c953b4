import { useState, type FormEvent } from "react";
import { is_companion_platform } from "../native/companion";
import type { RequestFunction } from "../native/request_client";
import { LabeledField } from "../ui/LabeledField";
import { SingleSelect } from "../ui/SingleSelect";
import { useSingleFlight } from "../ui/useSingleFlight";
import { courseLabel, type Enrollment } from "../ui/formatting";
import { fetch_enrollments } from "./results_api";

const CHAPTER = "工具成果";

/** "关联到我的课程": files a completed result under one of the member's course enrolments. */
export function ArchiveToCourse({
  taskId,
  request,
  notify,
  fail,
}: {
  taskId: string;
  request: RequestFunction;
  notify: (text: string) => void;
  fail: (message: string) => void;
}) {
  const [enrollments, setEnrollments] = useState<Enrollment[] | null>(null);
  const [chosen, setChosen] = useState("");
  const reading = useSingleFlight();
  const saving = useSingleFlight();

  const close = () => {
    setEnrollments(null);
    setChosen("");
  };

  const read = () =>
    reading.run(true, async () => {
      try {
        const found = await fetch_enrollments(request);
        setEnrollments(found);
        setChosen(found.length === 1 ? found[0].id : "");
      } catch (failure) {
        fail(failure instanceof Error ? failure.message : String(failure));
      }
    });

  const submit = (event: FormEvent<HTMLFormElement>) => {
    event.preventDefault();
    if (chosen === "") return;
    void saving.run(true, async () => {
      try {
        await request("/archive", { enrollmentId: chosen, taskId, chapter: CHAPTER });
        notify("已归档到所选课程");
        close();
      } catch (failure) {
        fail(failure instanceof Error ? failure.message : String(failure));
      }
    });
  };

  if (enrollments === null) {
    return (
      <div className="archive-task">
        <button type="button" className="text-button" disabled={reading.busy !== null} onClick={() => void read()}>
          {reading.busy !== null ? "正在读取课程…" : "关联到我的课程"}
        </button>
      </div>
    );
  }
  if (enrollments.length === 0) {
    return (
      <div className="archive-task">
        <p>
          {is_companion_platform()
            ? "暂无可关联的课程。"
            : "工具会员与课程报名分别开通。当前暂无可关联的课程；课程报名开通后即可关联。"}
        </p>
        <button type="button" className="text-button" onClick={close}>
          收起
        </button>
      </div>
    );
  }
  const working = saving.busy !== null;
  return (
    <div className="archive-task">
      <form onSubmit={submit}>
        <fieldset>
          <legend>归档到哪一次课程</legend>
          <LabeledField label="归档课程">
            <SingleSelect required value={chosen} onChange={(event) => setChosen(event.target.value)}>
              <option value="">请选择课程</option>
              {enrollments.map((enrollment) => (
                <option key={enrollment.id} value={enrollment.id}>
                  {courseLabel(enrollment)}
                </option>
              ))}
            </SingleSelect>
          </LabeledField>
        </fieldset>
        <button type="submit" className="button" disabled={working || chosen === ""}>
          确认归档
        </button>
        <button type="button" className="button secondary" onClick={close}>
          取消
        </button>
      </form>
    </div>
  );
}
