import { useCallback } from "react";
import { useLearningPageState, selectEnrollment } from "../learning/learning_page_state";
import {
  useAccount,
  useAccountScopedState,
  useCurrentTask,
  useNavigate,
  useReloadAccount,
  useRequests,
  useRuntimeStatus,
  useSetCurrentTask,
  useSetNotice,
  useSetPageError,
  useShellOperations,
  useShellState,
} from "../shell";
import { ArrowLeftIcon } from "../ui/icons";
import { ArchiveToCourse } from "./ArchiveToCourse";
import { CompletedResultView } from "./CompletedResultView";
import { courseLabel, type Enrollment } from "../ui/formatting";
import { RetryPanel } from "./RetryPanel";
import { RevisionForm } from "./RevisionForm";
import { RevisionNote } from "./RevisionNote";
import { TASK_PENDING_KEY } from "./task_pending";
import { find_tool, tool_usable, type TaskRecord, type ToolRecord } from "./task_record";
import { result_status_label } from "./task_status";
import { TaskProgress } from "./TaskProgress";
import { TaskVersions } from "./TaskVersions";
import { useResultPolling } from "./useResultPolling";
import { useTaskCancel } from "./useTaskCancel";
import { is_record } from "../native/reply_guards";

function archived_courses(task: TaskRecord): Enrollment[] {
  const list = task.archivedCourses;
  return Array.isArray(list)
    ? list.filter((item): item is Enrollment => is_record(item) && typeof item.id === "string")
    : [];
}

function revision_points(tool: ToolRecord | undefined): number {
  return typeof tool?.points === "number" && tool.points !== 0 ? tool.points : 1;
}

/** The open result of the history: heading, back button, status tag, its versions and, by status,
 *  the result with its revision, the retry panel, or the progress of a task still running. */
export default function ResultPageView() {
  const current = useCurrentTask();
  if (current === null) return null;
  return <ResultPage key={current.id} />;
}

function ResultPage() {
  const snapshot = useAccount();
  const task = useCurrentTask() as TaskRecord;
  const status = useRuntimeStatus();
  const { shell_request } = useRequests();
  const navigate = useNavigate();
  const setNotice = useSetNotice();
  const setPageError = useSetPageError();
  const setCurrentTask = useSetCurrentTask();
  const reloadAccount = useReloadAccount();
  const operations = useShellOperations();
  const busy = useShellState((state) => state.busy);
  const [pending, setPending] = useAccountScopedState<boolean>(TASK_PENDING_KEY, false);
  const [, changeLearning] = useLearningPageState();
  const { unavailable, readNow } = useResultPolling();

  const modules = (snapshot.modules ?? []) as ToolRecord[];
  const tool = find_tool(modules, task.module_id);
  const loaded = typeof task.module_id === "string";
  const title = (loaded && tool?.name) || "我的成果";
  const notify = useCallback((text: string) => setNotice(text, "success"), [setNotice]);

  const show = (record: TaskRecord) => {
    setCurrentTask(record);
    navigate("/results/" + encodeURIComponent(record.id));
  };
  const open_id = (id: string) => show({ id });
  const show_created = (record: TaskRecord) => {
    show(record);
    reloadAccount().catch(() => undefined);
  };

  const cancel = useTaskCancel(task.id);

  const archived = archived_courses(task);
  const courseChoices = (snapshot.courseChoices ?? []) as Array<{ id?: unknown }>;
  const archiveEnrollment =
    task.enrollment_id && courseChoices.some((choice) => choice.id === task.enrollment_id)
      ? task.enrollment_id
      : undefined;

  let body;
  if (!loaded || !task.status) {
    body = <p role="status">正在打开成果…</p>;
  } else if (task.status === "completed") {
    body = (
      <>
        <RevisionNote task={task} onOpenSource={open_id} />
        <CompletedResultView
          task={task}
          modules={modules}
          notify={notify}
          fail={setPageError}
          onContinue={(target, prefill, source) => operations.continue_with_tool(target, prefill, source)}
          request={shell_request}
        />
        <RevisionForm
          task={task}
          points={revision_points(tool)}
          available={tool_usable(tool)}
          unavailableReason={tool?.generation?.reason}
          request={shell_request}
          onCreated={show_created}
          archiveEnrollment={archiveEnrollment}
          blocked={pending || busy}
          onPendingChange={setPending}
          runtimeStatus={status}
        />
        {archived.length > 0 ? (
          <div className="archive-task">
            <p>已归入课程成果。</p>
            {archived.map((course) => (
              <button
                key={course.id}
                type="button"
                className="text-button"
                onClick={() => {
                  changeLearning((state) => selectEnrollment(state, course.id));
                  operations.go_to_view("learn");
                }}
              >
                {"查看课程：" + courseLabel(course)}
              </button>
            ))}
          </div>
        ) : (
          <ArchiveToCourse taskId={task.id} request={shell_request} notify={notify} fail={setPageError} />
        )}
      </>
    );
  } else if (task.status === "failed" || task.status === "cancelled") {
    body = (
      <RetryPanel
        task={task}
        accountId={snapshot.account.id}
        request={shell_request}
        onQueued={show_created}
        onViewResults={() => {
          setCurrentTask(null);
          navigate("/results");
        }}
        blocked={pending || busy}
        onPendingChange={setPending}
      />
    );
  } else {
    body = <TaskProgress status={task.status} unavailable={unavailable} onRetry={readNow} onCancel={cancel} />;
  }

  return (
    <>
      {unavailable ? (
        <div className="r1-callout" role="status">
          <span>进度暂未更新，原任务状态以最新读取为准，请勿重复提交。</span>
          <button type="button" className="text-button" onClick={readNow}>
            重新读取进度
          </button>
        </div>
      ) : null}
      <div className="page-heading">
        <h1>{title}</h1>
      </div>
      <section className="panel result-page">
        <div className="cv-result-meta">
          <button type="button" className="back" onClick={operations.return_to_results}>
            <ArrowLeftIcon aria-hidden="true" width={17} height={17} />
            {operations.results_back_label()}
          </button>
          <span className="tag">{result_status_label(task.status)}</span>
        </div>
        <TaskVersions taskId={task.id} request={shell_request} onOpen={open_id} />
        {body}
      </section>
    </>
  );
}
