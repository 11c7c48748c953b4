import type { LifecycleState } from "../../native/lifecycle";
import type { ServiceRequests } from "../service_requests";

/** The hooks a password reset by SMS uses to end with a clean sign-in. */
export interface RootResetHooks {
  started: () => void;
  confirm: () => Promise<void>;
  finish: () => void;
  abandoned: () => void;
}

/** What the application root gives the signed-in shell. */
export interface RootLinks {
  requests: ServiceRequests;
  lifecycle: LifecycleState | null;
  onSessionActive: (active: boolean) => void;
  onStopped: () => void;
  onReceipt: () => void;
  onDeletion?: (currentPassword: string) => Promise<unknown>;
  reset: RootResetHooks;
}
