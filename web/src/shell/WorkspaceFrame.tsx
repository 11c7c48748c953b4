import type { ReactNode } from "react";
import { BrandBlock } from "../account/BrandBlock";
import { LogOutIcon } from "../ui/icons";
import { NoticeToast, type Notice } from "../ui/notices";
import { role_label } from "./account_records";
import type { TaskStub } from "./route_gate";
import type { ShellServices } from "./shell_services";
import type { ViewKey } from "./view_paths";

interface Props {
  snapshot: ShellServices["snapshot"];
  view: ViewKey;
  currentTask: TaskStub | null;
  pageError: string;
  onCloseError: () => void;
  onReloadView: () => void;
  notice: Notice | null;
  onCloseNotice: () => void;
  busy: boolean;
  signingOut: boolean;
  onSignOut: () => void;
  profileArea: ReactNode;
  services: ShellServices;
}

function page_class(view: ViewKey, currentTask: TaskStub | null): string {
  if (view === "tool") return "cv-page-form";
  if (view === "history" && currentTask) return "cv-page-result";
  return "cv-page-" + view;
}

/** The frame of the workspace: brand, user and sign-out, the page error strip,
 *  the notice and the current view's place. The menu, the bottom navigation and
 *  the views themselves are mounted here by the shell-layout issue; each view
 *  gets `services`. */
export function WorkspaceFrame(props: Props) {
  const { snapshot, view, currentTask, pageError, notice, busy, signingOut, profileArea } = props;
  const member = snapshot.account.role === "member";
  const name = snapshot.account.name ?? "";
  const classes = ["app-shell", "corvala-shell", "cv-original-shell", member ? "cv-member" : "", page_class(view, currentTask)];
  return (
    <div className={classes.filter(Boolean).join(" ")}>
      <aside>
        <BrandBlock />
        <div className="sidebar-bottom">
          <div className="user">
            <span className="avatar">{name.slice(0, 1)}</span>
            <div>
              <strong>{name}</strong>
              <small>{role_label(snapshot.account.role)}</small>
            </div>
          </div>
          <button type="button" className="quiet" disabled={busy || signingOut} onClick={props.onSignOut}>
            <LogOutIcon width={17} />
            {signingOut ? "正在处理退出…" : "退出登录"}
          </button>
        </div>
      </aside>
      <div className="main-shell">
        <main className={view === "profile" ? "workspace profile-workspace" : "workspace"}>
          {pageError ? (
            <div className="error" role="alert">
              <span>{pageError}</span>
              <div className="error-actions">
                {pageError.startsWith("页面加载失败：") ? (
                  <button type="button" className="text-button" onClick={props.onReloadView}>
                    重新加载
                  </button>
                ) : null}
                <button type="button" className="text-button" onClick={props.onCloseError}>
                  关闭
                </button>
              </div>
            </div>
          ) : null}
          <NoticeToast notice={notice} onClose={props.onCloseNotice} />
          <section data-view={view} />
          {profileArea ? <div hidden={view !== "profile"}>{profileArea}</div> : null}
        </main>
      </div>
    </div>
  );
}
