import type { ComponentType } from "react";
import { area_view } from "./area_view";

/** The component that fills each workspace place (see the shell's `view_mounting.ts` for the places),
 *  loaded behind the first screen; one line per view, its component exported from `area_views.ts`,
 *  for example
 *    "tool-directory": area_view((views) => views.DirectoryView),
 *  A place without a line stays an empty frame. Each view gets its own error boundary. */
export const VIEW_TABLE: Readonly<Record<string, ComponentType>> = {
  "staff-home": area_view((views) => views.StaffHomeView),
  management: area_view((views) => views.ManagementView),
  account: area_view((views) => views.AccountView),
  "account-security": area_view((views) => views.AccountSecurityView),
  wallet: area_view((views) => views.WalletRoute),
  "membership-quota": area_view((views) => views.MembershipQuotaView),
  "mode-home": area_view((views) => views.ModeHomeMount),
  conversation: area_view((views) => views.ConversationPage),
  "guided-workflow-r1": area_view((views) => views.GuidedWorkflowMount),
  "guided-workflow-history": area_view((views) => views.GuidedWorkflowMount),
  learn: area_view((views) => views.LearningView),
  "direct-tool-home": area_view((views) => views.DirectToolHome),
  "tool-directory": area_view((views) => views.DirectoryView),
  "tool-form": area_view((views) => views.ToolPage),
  "result-page": area_view((views) => views.ResultPageView),
  "history-list": area_view((views) => views.HistoryListView),
  teaching: area_view((views) => views.TeachingView),
  staff: area_view((views) => views.StaffPage),
  settings: area_view((views) => views.SettingsView),
};
