// Every area's views in one module, one script file loaded behind the first screen (`area_view.tsx`):
// the first script keeps what the first screen needs (the shell, the sign-in page, the lifecycle
// screens), and the areas share most of their code, so one compressed file is far smaller than a
// file per view.
import AccountSecurityView from "../account/AccountSecurityView";
import AccountView from "../account/AccountView";
import ConversationPage from "../conversation/ConversationPage";
import MembershipQuotaView from "../entitlements/MembershipQuotaView";
import WalletRoute from "../entitlements/WalletRoute";
import GuidedWorkflowMount from "../home/GuidedWorkflowMount";
import ModeHomeMount from "../home/ModeHomeMount";
import HistoryListView from "../results/HistoryListView";
import ResultPageView from "../results/ResultPageView";
import ManagementView from "../staff/ManagementView";
import SettingsView from "../staff/SettingsView";
import StaffHomeView from "../staff/StaffHomeView";
import StaffPage from "../staff/StaffPage";
import TeachingView from "../teaching/TeachingView";
import DirectToolHome from "../tools/DirectToolHome";
import DirectoryView from "../tools/DirectoryView";
import ToolPage from "../tools/ToolPage";
import LearningView from "./learning_view";

/** The component that fills each workspace place, by the place's name (the shell's `view_mounting.ts`
 *  names the places; `view_table.tsx` lists those that have one here). Keyed by place, the first
 *  script names no view: only this one export crosses for them. */
export const place_views = {
  "staff-home": StaffHomeView,
  management: ManagementView,
  account: AccountView,
  "account-security": AccountSecurityView,
  wallet: WalletRoute,
  "membership-quota": MembershipQuotaView,
  "mode-home": ModeHomeMount,
  conversation: ConversationPage,
  "guided-workflow-r1": GuidedWorkflowMount,
  "guided-workflow-history": GuidedWorkflowMount,
  learn: LearningView,
  "direct-tool-home": DirectToolHome,
  "tool-directory": DirectoryView,
  "tool-form": ToolPage,
  "result-page": ResultPageView,
  "history-list": HistoryListView,
  teaching: TeachingView,
  staff: StaffPage,
  settings: SettingsView,
};
export { default as ProfileEditorMount } from "../profile/ProfileEditorMount";
// The Markdown reader that the areas' texts are read by, started as soon as they are here.
export { start_markdown_reader } from "../ui/markdown/reading";
