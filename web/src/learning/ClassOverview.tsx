import { useEffect, useRef, useState } from "react";
import {
  buildOverviewRows,
  filterOverviewRows,
  OVERVIEW_PAGE_SIZE,
  overviewRate,
  pageCount,
  type OverviewRow,
} from "./class_overview";
import type { LearningSnapshot } from "./learning_records";

/** "班级学习概况": the staff's enrolments with progress and open follow-ups. */
export function ClassOverview({
  snapshot,
  onOpen,
}: {
  snapshot: LearningSnapshot;
  onOpen: (enrollmentId: string) => void;
}) {
  const [classChoice, setClassChoice] = useState("");
  const [search, setSearch] = useState("");
  const [onlyPending, setOnlyPending] = useState(false);
  const [page, setPage] = useState(1);
  const [pageTurned, setPageTurned] = useState(0);
  const top = useRef<HTMLElement>(null);

  const classes = snapshot.classes
    .filter((entry) => snapshot.enrollments.some((enrollment) => enrollment.class_id === entry.id))
    .sort((a, b) => a.title.localeCompare(b.title, "zh-CN"));
  const scope = classes.some((entry) => entry.id === classChoice) ? classChoice : "";
  const { rows, totals } = buildOverviewRows(snapshot.enrollments, snapshot.progress, snapshot.followups, scope);
  const shown = filterOverviewRows(rows, search, onlyPending);
  const pages = pageCount(shown.length);
  const current = Math.min(page, pages);
  const pageRows = shown.slice((current - 1) * OVERVIEW_PAGE_SIZE, current * OVERVIEW_PAGE_SIZE);

  useEffect(() => {
    if (pageTurned === 0) return;
    const frame = requestAnimationFrame(() => top.current?.scrollIntoView({ block: "start" }));
    return () => cancelAnimationFrame(frame);
  }, [pageTurned]);

  const turn = (to: number) => {
    setPage(to);
    setPageTurned((count) => count + 1);
  };

  return (
    <section className="panel class-overview" id="class-overview" ref={top}>
      <h2>班级学习概况</h2>
      <div className="overview-filters">
        <label className="field">
          <span>查看课程</span>
          <select
            value={scope}
            onChange={(event) => {
              setClassChoice(event.target.value);
              setPage(1);
            }}
          >
            <option value="">全部已分配课程</option>
            {classes.map((entry) => (
              <option key={entry.id} value={entry.id}>
                {entry.title}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>查找学员或课程</span>
          <input
            type="search"
            placeholder="输入姓名或课程名称"
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
              setPage(1);
            }}
          />
        </label>
      </div>
      <div className="progress-summary">
        <div>
          <span>当前课程范围</span>
          <strong>{totals.people + " 人"}</strong>
          <small>{totals.registrations + " 条报名记录"}</small>
        </div>
        <div>
          <span>需要跟进</span>
          <strong>{totals.pendingRegistrations + " 条报名"}</strong>
          <small>有尚未处理的跟进事项</small>
        </div>
        <div>
          <span>笔记完成率</span>
          <strong>{overviewRate(totals.notes.completed, totals.notes.total)}</strong>
          <small>{totals.notes.completed + " / " + totals.notes.total + " 份"}</small>
        </div>
        <div>
          <span>行动打卡率</span>
          <strong>{overviewRate(totals.actions.completed, totals.actions.total)}</strong>
          <small>{totals.actions.completed + " / " + totals.actions.total + " 项"}</small>
        </div>
      </div>
      <small>汇总按上方课程范围统计；笔记只计已发布且到学习日的课节，同一人多次报名分别记录。</small>
      <label className="overview-check">
        <input
          type="checkbox"
          checked={onlyPending}
          onChange={(event) => {
            setOnlyPending(event.target.checked);
            setPage(1);
          }}
        />
        只看需要跟进的报名
      </label>
      <p>{"找到 " + shown.length + " 条报名，点击学员查看具体记录。"}</p>
      <div className="overview-list">
        {pageRows.map((row) => (
          <OverviewRowButton key={row.enrollment.id} row={row} onOpen={onOpen} />
        ))}
        {pageRows.length === 0 ? <p>没有符合条件的报名。可以更换课程、清空搜索或取消筛选。</p> : null}
      </div>
      {pages > 1 ? (
        <div className="action-controls">
          <button type="button" className="button secondary" disabled={current <= 1} onClick={() => turn(current - 1)}>
            上一页
          </button>
          <span>{"第 " + current + " / " + pages + " 页"}</span>
          <button
            type="button"
            className="button secondary"
            disabled={current >= pages}
            onClick={() => turn(current + 1)}
          >
            下一页
          </button>
        </div>
      ) : null}
    </section>
  );
}

function dayText(row: OverviewRow): string {
  if (!row.progress) return "进度暂未读取";
  return row.progress.day === 0 ? "尚未开始" : "第" + row.progress.day + "天";
}

function OverviewRowButton({ row, onOpen }: { row: OverviewRow; onOpen: (enrollmentId: string) => void }) {
  const { enrollment, progress, pending } = row;
  // Each cell: its main text and the small line under it.
  const cells: ReadonlyArray<readonly [string, string]> = [
    [enrollment.student, enrollment.title + " · " + dayText(row)],
    ["笔记", progress ? progress.notes.completed + " / " + progress.notes.expected + " 份" : "暂无"],
    ["行动", progress ? progress.actions.completed + " / " + progress.actions.total + " 项" : "暂无"],
    [
      pending > 0 ? "待跟进 " + pending + " 项" : "暂无待跟进",
      progress ? "成功使用工具 " + progress.tools.total + " 次" : "暂无工具记录",
    ],
  ];
  // The name starts with exactly what the row shows, so speech input can address it by that text.
  const shown = cells.map(([main, small]) => main + small).join("");
  return (
    <button
      type="button"
      className="overview-row"
      aria-label={shown + "，查看" + enrollment.student + "的" + enrollment.title + "学习记录"}
      onClick={() => onOpen(enrollment.id)}
    >
      {cells.map(([main, small], index) => (
        <span key={index}>
          {index === 0 ? <strong>{main}</strong> : main}
          <small>{small}</small>
        </span>
      ))}
    </button>
  );
}
