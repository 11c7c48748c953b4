// Every area's views in one module, one script file loaded behind the first screen (`area_view.tsx`):
// the first script keeps what the first screen needs (the shell, the sign-in page, the lifecycle
// screens), and the areas share most of their code, so one compressed file is far smaller than a
// file per view.
export { default as StaffHomeView } from "../staff/StaffHomeView";
export { default as ManagementView } from "../staff/ManagementView";
export { default as AccountView } from "../account/AccountView";
export { default as AccountSecurityView } from "../account/AccountSecurityView";
export { default as WalletRoute } from "../entitlements/WalletRoute";
export { default as MembershipQuotaView } from "../entitlements/MembershipQuotaView";
export { default as ModeHomeMount } from "../home/ModeHomeMount";
export { default as ConversationPage } from "../conversation/ConversationPage";
export { default as GuidedWorkflowMount } from "../home/GuidedWorkflowMount";
export { default as LearningView } from "./learning_view";
export { default as DirectToolHome } from "../tools/DirectToolHome";
export { default as DirectoryView } from "../tools/DirectoryView";
export { default as ToolPage } from "../tools/ToolPage";
export { default as ResultPageView } from "../results/ResultPageView";
export { default as HistoryListView } from "../results/HistoryListView";
export { default as TeachingView } from "../teaching/TeachingView";
export { default as StaffPage } from "../staff/StaffPage";
export { default as SettingsView } from "../staff/SettingsView";
export { default as ProfileEditorMount } from "../profile/ProfileEditorMount";
// The Markdown reader that the areas' texts are read by, started as soon as they are here.
export { start_markdown_reader } from "../ui/markdown/reading";
