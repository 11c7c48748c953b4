import type { ComponentType } from "react";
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
import DirectoryView from "../tools/DirectoryView";
import DirectToolHome from "../tools/DirectToolHome";
import ToolPage from "../tools/ToolPage";
import LearningView from "./learning_view";

/** The component that fills each workspace place (see the shell's `view_mounting.ts` for the places);
 *  one line per view. A place without a line stays an empty frame. Each view gets its own error
 *  boundary. */
export const VIEW_TABLE: Readonly<Record<string, ComponentType>> = {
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
