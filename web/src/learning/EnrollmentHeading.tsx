import { format_day } from "../shell";
import type { EnrollmentRecord, EnrollmentProgress } from "./learning_records";
import { courseLabel } from "../ui/formatting";

/** The selected enrolment's heading with its day counter. */
export function EnrollmentHeading({
  enrollment,
  progress,
  member,
}: {
  enrollment: EnrollmentRecord;
  progress: EnrollmentProgress | undefined;
  member: boolean;
}) {
  return (
    <section className="learning-heading" id="selected-enrollment" tabIndex={-1}>
      <div>
        <span className="eyebrow">{enrollment.mode === "class" ? "班级统一日程" : "个人入营日程"}</span>
        <h2>{member ? courseLabel(enrollment) : "当前学员：" + enrollment.student}</h2>
        <p>
          {(member ? enrollment.student : enrollment.title) +
            " · " +
            format_day(enrollment.starts) +
            " 开始 · " +
            format_day(enrollment.expires) +
            " 结束"}
        </p>
        {member ? null : (
          <button
            type="button"
            className="text-button"
            onClick={() =>
              document.getElementById("class-overview")?.scrollIntoView({ block: "start", behavior: "smooth" })
            }
          >
            返回班级概况
          </button>
        )}
      </div>
      <div className="day-counter">
        <strong>{progress?.day ?? 0}</strong>
        <span>/ 21 天</span>
      </div>
    </section>
  );
}
