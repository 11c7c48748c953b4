import { useCallback, useEffect, useMemo, type ComponentType } from "react";
import { is_companion_platform } from "../native/companion";
import {
  PanelBoundary,
  useAccount,
  useBusy,
  useLearning,
  useNavigate,
  useRequests,
  useSetNotice,
  useShellOperations,
} from "../shell";
import { PageSections } from "../ui/PageSections";
import { EmptyNote } from "../ui/EmptyNote";
import { ErrorAlert } from "../ui/ErrorAlert";
import { useFirstFrameDrawn } from "../ui/useFirstFrameDrawn";
import { ActionPanel } from "./ActionPanel";
import type { NewAction } from "./ActionPlanForm";
import { ArchivePanel } from "./ArchivePanel";
import { ClassOverview } from "./ClassOverview";
import { CoachingPanel, type CoachingChange } from "./CoachingPanel";
import { EnrollmentHeading } from "./EnrollmentHeading";
import { FollowupList, type FollowupBody } from "./FollowupList";
import type { GuidanceBody } from "./GuidanceEditor";
import type { ActionRecord, LearningSnapshot } from "./learning_records";
import { readLearningSnapshot } from "./learning_snapshot_reply";
import { readVersionReply } from "./saved_version_replies";
import { openNoteEditor, selectEnrollment, useLearningPageState, type LearningPageState } from "./learning_page_state";
import { courseLabel } from "../ui/formatting";
import { offeredTools, selectedEnrollment, type ToolEntry } from "./learning_rules";
import { LearningProgressPanel } from "./LearningProgressPanel";
import { LessonPanel } from "./LessonPanel";
import type { NoteSaveBody } from "./NoteForm";
import { StudentGuidancePanel } from "./StudentGuidancePanel";
import { useLearningSave } from "./use_learning_save";

const HEADINGS: Record<string, string> = { member: "我的学习", assistant: "助教跟进", teacher: "课程发布" };

function read_snapshot(raw: unknown): { snapshot: LearningSnapshot | null; error: string } {
  try {
    return { snapshot: readLearningSnapshot(raw), error: "" };
  } catch (failure) {
    return { snapshot: null, error: (failure as Error).message };
  }
}

/** The teacher's lesson preparation: teaching's, which builds on learning, so the composition root
 *  hands it to the page. */
export type LessonPreparationPanel = ComponentType<{ snapshot: LearningSnapshot }>;

interface LearningViewProps {
  LessonPreparation: LessonPreparationPanel;
}

/** The learning programme on one page ("/learning") for members, assistants and teachers. */
export default function LearningView({ LessonPreparation }: LearningViewProps) {
  const raw = useLearning();
  const { snapshot, error } = useMemo(() => (raw ? read_snapshot(raw) : { snapshot: null, error: "" }), [raw]);
  if (error) return <ErrorAlert text={error} />;
  if (!snapshot) return null;
  return <LearningPage snapshot={snapshot} LessonPreparation={LessonPreparation} />;
}

function LearningPage({ snapshot, LessonPreparation }: LearningViewProps & { snapshot: LearningSnapshot }) {
  const account = useAccount();
  const role = account.account.role;
  const member = role === "member";
  const staff = role === "assistant" || role === "teacher";
  const tools = (account.modules ?? []) as ToolEntry[];
  const { shell_request } = useRequests();
  const navigate = useNavigate();
  const setNotice = useSetNotice();
  const busy = useBusy();
  const { load_view_data, open_action_tool, continue_with_tool } = useShellOperations();
  const save = useLearningSave();
  const [page, change] = useLearningPageState();
  const enrollment = selectedEnrollment(snapshot, page.selectedEnrollment);
  // The first frame draws the first screen only: for staff the class overview, for members the
  // enrollment and its progress; what lies under it follows in the next frame.
  const drawn = useFirstFrameDrawn();
  const underOverview = drawn || !staff;

  useScrollTargets(snapshot, page, drawn, change);

  const reread = useCallback(() => load_view_data("learn"), [load_view_data]);
  const saveNote = useCallback(
    async (body: NoteSaveBody) => {
      setNotice("");
      const reply = await shell_request("/note", body);
      await load_view_data("learn");
      setNotice("学习笔记已保存");
      return reply;
    },
    [shell_request, load_view_data, setNotice],
  );

  const heading = (
    <>
      <div className="page-heading">
        <div>
          <h1>{HEADINGS[role] ?? "我的学习"}</h1>
          <p>
            {role === "teacher"
              ? "在自己的班级范围内整理、预览并自行确认发布。"
              : "课程资格与普通会员分开，学习任务使用本次报名额度。"}
          </p>
        </div>
        <span className="outline-tag">21天陪跑</span>
      </div>
      <PageSections />
    </>
  );

  const overview = staff ? (
    <PanelBoundary reads={[snapshot]}>
      <ClassOverview
        snapshot={snapshot}
        onOpen={(id) => change((state) => ({ ...selectEnrollment(state, id), headingRequest: true }))}
      />
    </PanelBoundary>
  ) : null;
  const preparation =
    role === "teacher" ? (
      <PanelBoundary reads={[snapshot]}>
        <LessonPreparation snapshot={snapshot} />
      </PanelBoundary>
    ) : null;

  if (!enrollment) {
    const empty =
      role === "teacher"
        ? "当前没有分配学员，可以先准备并发布课程。"
        : is_companion_platform()
          ? "当前账号暂无课程记录。"
          : "工具会员与课程报名分别开通。目前还没有课程报名；开通后会在这里显示。";
    return (
      <>
        {heading}
        {overview}
        {underOverview ? (
          <>
            {preparation}
            <EmptyNote>{empty}</EmptyNote>
          </>
        ) : null}
      </>
    );
  }

  const of_enrollment = <T extends { enrollment_id: string }>(list: readonly T[]) =>
    list.filter((entry) => entry.enrollment_id === enrollment.id);
  const progress = snapshot.progress.find((entry) => entry.enrollmentId === enrollment.id);
  const classLessons = snapshot.lessons.filter((lesson) => lesson.class_id === enrollment.class_id);
  const marks = member ? of_enrollment(snapshot.noteDrafts) : [];
  const openNote = (lessonId: string) => change((state) => openNoteEditor(state, enrollment.id, lessonId));

  // Tools open through the shell, so a tool shown before comes up as a fresh form.
  const toolOf = (id: string) =>
    tools.find((tool) => tool.id === id) as Parameters<typeof open_action_tool>[0] | undefined;
  const openActionTool = (action: ActionRecord) => {
    const tool = toolOf(action.tool_id);
    if (tool) open_action_tool(tool, action.id, enrollment.id);
  };
  const openRecommendedTool = (toolId: string) => {
    const tool = toolOf(toolId);
    if (tool) void continue_with_tool(tool);
  };
  const tick = (id: string, done: boolean) => void save(() => shell_request("/action", { id, done }), "打卡已更新");
  const addAction = (action: NewAction) =>
    save(() => shell_request("/action", { ...action, enrollmentId: enrollment.id }), "行动已添加");
  const saveCoaching = (coaching: CoachingChange) =>
    save(() => shell_request("/coaching-session", { ...coaching, enrollmentId: enrollment.id }), "辅导安排已更新");
  const sendGuidance = (body: GuidanceBody) =>
    save(
      async () => readVersionReply(await shell_request("/student-guidance", body)),
      "指导已发送，学员可在我的学习查看",
    );
  const recordFollowup = (body: FollowupBody) => save(() => shell_request("/followup", body), "跟进记录已保存");

  return (
    <>
      {heading}
      {overview}
      {underOverview ? (
        <>
          {preparation}
          {member ? (
            <div className="profile-tabs" role="group" aria-label="课程报名">
              {snapshot.enrollments.map((entry) => (
                <button
                  key={entry.id}
                  type="button"
                  className={entry.id === enrollment.id ? "selected" : undefined}
                  aria-pressed={entry.id === enrollment.id}
                  onClick={() => change((state) => selectEnrollment(state, entry.id))}
                >
                  {courseLabel(entry)}
                </button>
              ))}
            </div>
          ) : null}
          <PanelBoundary reads={[snapshot]}>
            <EnrollmentHeading enrollment={enrollment} progress={progress} member={member} />
          </PanelBoundary>
          <PanelBoundary reads={[snapshot]}>
            <LearningProgressPanel progress={progress} tools={tools} />
          </PanelBoundary>
          {marks.length > 0 ? (
            <PanelBoundary reads={[snapshot]}>
              <section className="panel">
                <h2>继续未提交的笔记</h2>
                <p>以下文字已保存为草稿，确认提交后才计入学习记录。</p>
                {marks.map((mark) => {
                  const lesson = snapshot.lessons.find((entry) => entry.id === mark.lesson_id);
                  return lesson ? (
                    <button
                      key={mark.lesson_id}
                      type="button"
                      className="text-button"
                      onClick={() => openNote(lesson.id)}
                    >
                      {"继续第" + lesson.day + "天笔记 · " + lesson.title}
                    </button>
                  ) : null;
                })}
              </section>
            </PanelBoundary>
          ) : null}
        </>
      ) : null}
      {drawn ? (
        <>
          <div className="learning-grid">
            <div>
              <PanelBoundary reads={[snapshot]}>
                <LessonPanel
                  snapshot={snapshot}
                  enrollment={enrollment}
                  member={member}
                  accountId={account.account.id}
                  tools={tools}
                  openLesson={page.openLesson}
                  focusCount={page.focusCount}
                  onOpenNote={openNote}
                  onCloseNote={() => change((state) => ({ ...state, openLesson: null }))}
                  onOpenTool={openRecommendedTool}
                  saveNote={saveNote}
                  reread={reread}
                  request={shell_request}
                />
              </PanelBoundary>
            </div>
            <div>
              <PanelBoundary reads={[snapshot]}>
                <ActionPanel
                  actions={of_enrollment(snapshot.actions)}
                  member={member}
                  busy={busy}
                  tools={tools}
                  offered={offeredTools(tools, account.account.tier)}
                  enrollmentId={enrollment.id}
                  now={Date.now()}
                  onTick={tick}
                  onOpenTool={openActionTool}
                  onOpenSource={(taskId) => navigate("/results/" + encodeURIComponent(taskId))}
                  onAdd={addAction}
                />
              </PanelBoundary>
              <PanelBoundary reads={[snapshot]}>
                <ArchivePanel
                  records={of_enrollment(snapshot.records)}
                  artifacts={of_enrollment(snapshot.artifacts)}
                  tools={tools}
                />
              </PanelBoundary>
            </div>
          </div>
          {member ? (
            <PanelBoundary reads={[snapshot]}>
              <StudentGuidancePanel
                followups={of_enrollment(snapshot.followups)}
                guidance={of_enrollment(snapshot.studentGuidance)}
                lessons={classLessons}
              />
            </PanelBoundary>
          ) : null}
          <PanelBoundary key={enrollment.id}>
            <CoachingPanel
              enrollment={enrollment}
              role={role}
              sessions={of_enrollment(snapshot.coachingSessions)}
              events={of_enrollment(snapshot.coachingEvents)}
              busy={busy}
              save={saveCoaching}
            />
          </PanelBoundary>
          {staff ? (
            <PanelBoundary reads={[snapshot]}>
              <FollowupList
                followups={of_enrollment(snapshot.followups)}
                history={snapshot.followupHistory}
                guidance={snapshot.studentGuidance}
                lessons={classLessons}
                assistant={role === "assistant"}
                busy={busy}
                sendGuidance={sendGuidance}
                record={recordFollowup}
              />
            </PanelBoundary>
          ) : null}
        </>
      ) : null}
    </>
  );
}

/** The one-shot scroll targets: each acts once its element exists, then is cleared. The parts
 *  drawn after the first frame are looked in again once they are there. */
function useScrollTargets(
  snapshot: LearningSnapshot,
  page: LearningPageState,
  drawn: boolean,
  change: (update: (state: LearningPageState) => LearningPageState) => void,
) {
  const { actionTarget, headingRequest, elementTarget, selectedEnrollment: selected } = page;
  useEffect(() => {
    const action = actionTarget ? document.getElementById("action-" + actionTarget) : null;
    if (action) action.scrollIntoView({ block: "center" });
    const heading = headingRequest ? document.getElementById("selected-enrollment") : null;
    if (heading) heading.scrollIntoView({ block: "start" });
    const element = elementTarget ? document.getElementById(elementTarget) : null;
    if (element) {
      element.scrollIntoView({ block: "center" });
      element.focus({ preventScroll: true });
    }
    if (action || heading || element) {
      change((state) => ({
        ...state,
        actionTarget: action ? null : state.actionTarget,
        headingRequest: heading ? false : state.headingRequest,
        elementTarget: element ? null : state.elementTarget,
      }));
    }
  }, [snapshot, selected, drawn, actionTarget, headingRequest, elementTarget, change]);
}
