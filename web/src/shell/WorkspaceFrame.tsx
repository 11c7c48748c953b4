import { useEffect, type ReactNode } from "react";
import { is_ai_consent_current } from "../privacy/request_guards";
import { ShieldCheckIcon } from "../ui/icons";
import { NoticeToast } from "../ui/notices";
import { registered_views } from "./areas";
import { LeaveConfirmDialog } from "./LeaveConfirmDialog";
import { MobileNav } from "./MobileNav";
import { PageErrorStrip } from "./PageErrorStrip";
import { account_label, bottom_nav_items, is_content_mode, is_cost_based, nav_items } from "./nav_items";
import { useShellMenu } from "./navigation/useShellMenu";
import { runtime_status_labels } from "./runtime_status_labels";
import { scroll_to_top_next_frame } from "./scroll_to_top";
import { SideMenu } from "./SideMenu";
import {
  useAccount,
  useBusy,
  useConsent,
  useCurrentTask,
  useLearning,
  useManagement,
  useNavigate,
  useRuntimeStatus,
  useSelectedModule,
  useSetNotice,
  useShellOperations,
  useShellState,
  useView,
} from "./store";
import { ViewMount } from "./ViewMount";
import { is_account_security_path, type ViewKey } from "./view_paths";

const CONSENT_VIEWS = new Set<ViewKey>(["tool", "history", "learn", "r1"]);

interface Props {
  path: string;
  /** The member's profile area; it stays mounted so unsaved edits survive other views. */
  profileArea: ReactNode;
  /** Where the profile view's back button leads, when it has one. */
  profileBackPath: string | null;
}

function page_name(view: ViewKey, hasTask: boolean): string {
  if (view === "tool") return "form";
  if (view === "history" && hasTask) return "result";
  return view;
}

/** The visible frame of the workspace: side menu, staff top bar, the strips, the views and the
 *  bottom navigation. */
export function WorkspaceFrame({ path, profileArea, profileBackPath }: Props) {
  const snapshot = useAccount();
  const status = useRuntimeStatus();
  const view = useView();
  const currentTask = useCurrentTask();
  const selectedModule = useSelectedModule();
  const learning = useLearning();
  const management = useManagement();
  const consent = useConsent();
  const navigate = useNavigate();
  const setNotice = useSetNotice();
  const busy = useBusy();
  const signingOut = useShellState((state) => state.signingOut);
  const notice = useShellState((state) => state.notice);
  const pageError = useShellState((state) => state.pageError);
  const leaveQuestion = useShellState((state) => state.leaveQuestion);
  const { go_to_view, sign_out } = useShellOperations();
  const { MemberQuestion, WorkspaceNotice } = registered_views();

  const role = snapshot.account.role;
  const member = role === "member";
  const costBased = is_cost_based(snapshot);
  const items = nav_items(role, costBased, is_content_mode(snapshot));
  const menu = useShellMenu(path);
  const labels = runtime_status_labels(status);
  const securityPath = is_account_security_path(path) ? path : "";

  useEffect(scroll_to_top_next_frame, [view, selectedModule, securityPath]);

  const go = (key: ViewKey) => {
    menu.close();
    go_to_view(key);
  };

  const classes = [
    "app-shell",
    "corvala-shell",
    "cv-original-shell",
    member ? "cv-member" : "",
    "cv-page-" + page_name(view, currentTask !== null),
    path.startsWith("/conversations/") ? "cv-conversation-detail" : "",
    menu.open ? "cv-menu-open" : "",
  ];

  return (
    <div className={classes.filter(Boolean).join(" ")}>
      {leaveQuestion ? <LeaveConfirmDialog {...leaveQuestion} /> : null}
      {member ? <MemberQuestion /> : null}
      {menu.open ? (
        <button type="button" className="cv-menu-backdrop" aria-label="关闭菜单" onClick={menu.dismiss} />
      ) : null}
      <SideMenu
        items={items}
        view={view}
        menuOpen={menu.open}
        onToggleMenu={menu.toggle}
        go={go}
        name={snapshot.account.name ?? ""}
        accountLabel={account_label(snapshot.account, costBased, Date.now())}
        busy={busy}
        signingOut={signingOut}
        onSignOut={() => void sign_out()}
      />
      <div className="main-shell">
        {member ? null : (
          <header className="topbar">
            <span className="status-dot" />
            <strong>{labels.title}</strong>
            <span className="divider">/</span>
            <span className="muted">数据独立保存</span>
            <span className="review-badge">{labels.badge}</span>
          </header>
        )}
        <main className={view === "profile" ? "workspace profile-workspace" : "workspace"}>
          {member ? null : (
            <div className="notice-strip">
              <ShieldCheckIcon width={18} />
              <span>{labels.notice}</span>
            </div>
          )}
          <WorkspaceNotice />
          <PageErrorStrip />
          <NoticeToast notice={notice} onClose={() => setNotice("")} />
          {member && CONSENT_VIEWS.has(view) && !is_ai_consent_current(consent.record) ? (
            <div className="account-setup">
              <span>新 AI 任务需要先阅读并同意使用说明；已有资料、成果和导出仍可使用。</span>
              <button type="button" className="text-button" onClick={() => navigate("/account/security/ai")}>
                查看 AI 使用说明
              </button>
            </div>
          ) : null}
          <ViewMount
            view={view}
            role={role}
            accountId={snapshot.account.id}
            contentMode={is_content_mode(snapshot)}
            costBased={costBased}
            path={path}
            currentTask={currentTask}
            selectedModule={selectedModule}
            learningLoaded={learning !== null}
            managementLoaded={management !== null}
            pageError={pageError}
          />
          {profileArea ? (
            <div hidden={view !== "profile"}>
              {profileBackPath ? (
                <button type="button" className="back" onClick={() => navigate(profileBackPath)}>
                  ← 返回本次工具
                </button>
              ) : null}
              {profileArea}
            </div>
          ) : null}
        </main>
      </div>
      <MobileNav
        view={view}
        go={(key) => go(key as ViewKey)}
        walletLabel={costBased ? "会员" : "积分"}
        items={bottom_nav_items(items, role)}
      />
    </div>
  );
}
