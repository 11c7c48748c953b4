import { read_snapshot_record, type ShellOperationFactory } from "../shell";

declare module "../shell" {
  interface ShellOperations {
    /** Reads the management snapshot again, then the account; failures reach the caller, so a
     *  panel can say that its own write is saved while the page is not yet refreshed. */
    refresh_management: () => Promise<void>;
  }
}

export const management_operations: ShellOperationFactory = (core) => ({
  refresh_management: async () => {
    const asked = core.state.get().snapshot?.account.id;
    const management = read_snapshot_record(await core.requests.shell_request("/management"));
    core.state.set(({ snapshot, records }) =>
      snapshot?.account.id === asked ? { records: { ...records, management } } : {},
    );
    await core.reloadAccount();
  },
});
