// The shell's public face: the one module the areas import from the shell. What is not exported
// here is the shell's own. The roots (`PageRoot.tsx`, `AppRoot.tsx`) are the composition root's
// to start, so a view's import never loads them.

// The points where the areas register.
export { register_area_views, register_shell_operations, type RegisteredViews, type SignInPageProps } from "./areas";
export type { ServiceRequests } from "./service_requests";

// Reading and changing the shell's state.
export * from "./store";
export type { ShellCore } from "./store/shell_core";
export { ShellContext } from "./store/shell_core";
export {
  account_id_of,
  type BusinessProfileSnapshot,
  type ProfileGateState,
  type ShellState,
} from "./store/shell_state";
export type { ShellSession } from "./session/session_types";
export type { StepSlot } from "./store/step_order";
export { create_external_store, type ExternalStore } from "./store/external_store";
export { changed_fields, keep_unchanged } from "./store/keep_unchanged";

// The service records the shell keeps, and how they are read and shown.
export {
  format_day,
  role_label,
  RoleLabels,
  TierLabels,
  ToolTaskStatusLabels,
  type AiNotice,
  type SnapshotAccount,
} from "./account_records";
export {
  read_account_snapshot,
  read_runtime_status,
  read_snapshot_record,
  read_task_fields,
  read_task_list,
  type ResultData,
  type TaskRecord,
} from "./store/replies";
export { runtime_status_labels, type RuntimeStatusLabels } from "./runtime_status_labels";

// Places and paths.
export {
  CONVERSATION_FRONT_DOOR,
  is_account_security_path,
  path_segment_after,
  RoleViews,
  view_for_path,
  ViewPaths,
  type ViewKey,
} from "./view_paths";
export { current_route_path } from "./path_router";
export { account_label, is_content_mode, is_cost_based, nav_items, type NavItem } from "./nav_items";
export { remember_workflow_return, workflow_return_conversation } from "./workflow_return_conversation";

// Pieces of the frame that views use.
export { BRAND } from "./brand";
export { BrandBlock } from "./BrandBlock";
export { ErrorBoundary, PanelBoundary, RenderFailure } from "./ErrorBoundary";
export { ProfileLoading, ViewLoading } from "./ViewLoading";
export { is_wide_field, type WideFieldCandidate } from "./wide_field";
export { DeletionProgress } from "./root/DeletionProgress";
export type { DeletionReceipt } from "./root/deletion_receipt";
export { end_print_job, hold_print_job, invalidate_print_job, print_job_open, track_print_account } from "./print_job";
