import type { LifecycleState } from "../native/lifecycle";

export type SessionScreenKind = "none" | "unverified" | "cleared";

/** What the application root knows when it chooses a screen. */
export interface RootState {
  lifecycle: LifecycleState | null;
  ready: boolean;
  closedWithoutApplying: boolean;
  receiptMode: boolean;
  sessionScreen: SessionScreenKind;
  smsResetInProgress: boolean;
  stopped: boolean;
}

export type Screen =
  | "cleanup"
  | "closed-without-applying"
  | "receipt"
  | "restart"
  | "session"
  | "stopped"
  | "recovery"
  | "shell"
  | "checking";

/** The screen precedence: the first condition that holds wins. */
export function choose_screen(state: RootState): Screen {
  if (state.lifecycle?.cleanupPending === true) return "cleanup";
  if (state.closedWithoutApplying) return "closed-without-applying";
  if (state.receiptMode) return "receipt";
  if (state.lifecycle?.restartRequired === true) return "restart";
  if (state.sessionScreen !== "none" && !state.smsResetInProgress) return "session";
  if (state.stopped) return "stopped";
  if (state.ready && state.lifecycle?.mode === "recovery_required") return "recovery";
  if (state.ready) return "shell";
  return "checking";
}

export interface ScreenTexts {
  heading: string;
  text: string;
}

export const SCREEN_TEXTS = {
  cleanup: {
    heading: "本机资料正在清理",
    text: "账号访问已经停止。本机清理尚未完成，请重试读取安全状态；不要重新登录或重复确认注销。",
  },
  "closed-without-applying": {
    heading: "原注销申请未生效",
    text: "后台已核对并关闭原申请的迟到提交。账号没有因这次申请注销；如仍需注销，可以返回后重新确认。",
  },
  restart: {
    heading: "请重新打开Selvane",
    text: "本机身份修复已完成，请关闭并重新打开软件，再使用原账号登录。",
  },
  "session-unverified": {
    heading: "登录状态尚未确认",
    text: "旧账号资料已隐藏。请重新核对登录状态后继续；这不表示账号已经注销。",
  },
  "session-cleared": {
    heading: "登录状态已失效",
    text: "旧账号资料已隐藏。请重新核对登录状态后继续；这不表示账号已经注销。",
  },
  stopped: {
    heading: "账号访问已停止",
    text: "普通工作台已关闭。若本机没有注销查询凭据，请在发起申请的设备查看处理回执。",
  },
  recovery: {
    heading: "本机登录状态尚未确认",
    text: "请重新读取本机安全状态后继续；账号资料和注销处理状态仍受保护。",
  },
} satisfies Record<string, ScreenTexts>;
