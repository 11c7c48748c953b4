import type { AiConsentRecord } from "../privacy/request_guards";
import type { NoticeKind } from "../ui/notices";
import type { AccountSnapshot, RuntimeStatus } from "./account_records";
import type { BusinessProfileSnapshot, ProfileGateState } from "./profile_gate";
import type { TaskStub } from "./route_gate";
import type { ShellRequests } from "./shell_requests";
import type { ViewKey } from "./view_paths";

export type RunOperation = <T>(
  operation: () => Promise<T>,
  success?: string,
  reload?: boolean,
) => Promise<T | undefined>;

/** What the signed-in shell hands the views it mounts. */
export interface ShellServices {
  status: RuntimeStatus | null;
  snapshot: AccountSnapshot;
  requests: ShellRequests;
  run_operation: RunOperation;
  reload_account: () => Promise<AccountSnapshot>;
  load_view_data: (view: ViewKey) => Promise<void>;
  sign_out: () => Promise<void>;
  navigate: (path: string, replace?: boolean) => void;
  setNotice: (text: string, kind?: NoticeKind) => void;
  tasks: unknown;
  learning: unknown;
  management: unknown;
  currentTask: TaskStub | null;
  selectedProfile: string;
  consent: AiConsentRecord | undefined;
  consentPaused: () => boolean;
  progressStale: boolean;
  profileGate: ProfileGateState | null;
  reloadProfile: () => Promise<BusinessProfileSnapshot>;
  storeLoadedProfile: (snapshot: BusinessProfileSnapshot) => void;
  restartPolling: () => void;
}
