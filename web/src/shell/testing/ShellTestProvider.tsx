import { useEffect, useState, type ReactNode } from "react";
import type { ClientRequestFunction } from "../../native/request_client";
import type { AccountSnapshot, RuntimeStatus } from "../account_records";
import type { RootLinks } from "../root/root_links";
import { navigate } from "../path_router";
import { create_shell_session } from "../session/shell_session";
import type { ShellSession } from "../session/session_types";
import { ShellContext } from "../store/shell_core";
import type { AccountRecords, ShellState } from "../store/shell_state";

export interface TestShellOptions {
  /** The signed-in account; a teacher with no modules or profiles unless given. */
  account?: AccountSnapshot;
  /** The address the view starts at. */
  path?: string;
  /** Stands in for the service behind the shell's request layers (consent gate, access stop):
   *  answers each call, e.g. `vi.fn(async (path) => replies[path])`. Unset, every call fails. */
  request?: (path: string, body?: unknown) => Promise<unknown>;
  status?: RuntimeStatus | null;
  /** Further shell state and per-account records (current task, tasks, view...). */
  state?: Partial<Omit<ShellState, "records">>;
  records?: Partial<AccountRecords>;
}

export const TEST_ACCOUNT: AccountSnapshot = {
  account: { id: "t-account", username: "13800138000", name: "测试账号", role: "teacher" },
  modules: [],
  profiles: [],
};

function unanswered(path: string): Promise<never> {
  return Promise.reject(new Error("no fake reply for " + path));
}

function fake_client(request: TestShellOptions["request"]): ClientRequestFunction {
  const call = (path: string, body?: unknown) => (request ? request(path, body) : unanswered(path));
  return Object.assign(call as ClientRequestFunction, { download: () => unanswered("/export") });
}

/** A signed-in shell for a view under test, with the state the options give; the session is
 *  returned so a test can read or change the shell's state. It counts as shown: its page-leave
 *  guard listens until `end`. */
export function create_test_shell(options: TestShellOptions = {}): ShellSession {
  const client = fake_client(options.request);
  const root: RootLinks = {
    requests: { service_request: client, long_service_request: client },
    lifecycle: null,
    onSessionActive: () => undefined,
    onStopped: () => undefined,
    onReceipt: () => undefined,
    reset: {
      started: () => undefined,
      confirm: async () => undefined,
      finish: () => undefined,
      abandoned: () => undefined,
    },
  };
  const session = create_shell_session({ current: root });
  const snapshot = options.account ?? TEST_ACCOUNT;
  session.state.set(({ records }) => ({
    opening: false,
    status: options.status ?? null,
    snapshot,
    ...options.state,
    records: { ...records, ...options.records },
  }));
  if (options.path !== undefined) navigate(options.path, true);
  session.begin();
  return session;
}

/** Wraps a view for Testing Library the way the signed-in shell does: the store hooks answer from
 *  a shell made of `options` (or the `shell` given). */
export function ShellTestProvider({
  children,
  shell,
  ...options
}: TestShellOptions & { shell?: ShellSession; children: ReactNode }) {
  const [session] = useState(() => shell ?? create_test_shell(options));
  useEffect(() => {
    session.marks.removed = false;
    return () => {
      session.marks.removed = true;
    };
  }, [session]);
  return <ShellContext.Provider value={session}>{children}</ShellContext.Provider>;
}
