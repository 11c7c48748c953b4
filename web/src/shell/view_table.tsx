import { lazy, type ComponentType, type LazyExoticComponent } from "react";

/** The component that fills each workspace place (see `view_mounting.ts` for the places), loaded
 *  when first shown; one line per view, for example
 *    "tool-directory": lazy(() => import("../tools/ToolDirectory")),
 *  A place without a line stays an empty frame. Each view gets its own error boundary. */
export const VIEW_TABLE: Readonly<Record<string, LazyExoticComponent<ComponentType>>> = {
  "staff-home": lazy(() => import("../staff/StaffHomeView")),
  management: lazy(() => import("../staff/ManagementView")),
  account: lazy(() => import("../account/AccountView")),
  "account-security": lazy(() => import("../account/AccountSecurityView")),
  wallet: lazy(() => import("../entitlements/WalletRoute")),
  "membership-quota": lazy(() => import("../entitlements/MembershipQuotaView")),
  "mode-home": lazy(() => import("../workflow/home/ModeHomeMount")),
  conversation: lazy(() => import("../conversation/ConversationPage")),
  "guided-workflow-r1": lazy(() => import("../workflow/page/GuidedWorkflowMount")),
  "guided-workflow-history": lazy(() => import("../workflow/page/GuidedWorkflowMount")),
  learn: lazy(() => import("../learning/LearningView")),
  "learning-inbox": lazy(() => import("../learning/CourseInbox")),
  "direct-tool-home": lazy(() => import("../tools/DirectToolHome")),
  "tool-directory": lazy(() => import("../tools/DirectoryView")),
  "tool-form": lazy(() => import("../tools/ToolPage")),
  "result-page": lazy(() => import("../results/ResultPageView")),
  "history-list": lazy(() => import("../results/HistoryListView")),
  teaching: lazy(() => import("../teaching/TeachingView")),
  staff: lazy(() => import("../staff/StaffPage")),
  settings: lazy(() => import("../staff/SettingsView")),
};
