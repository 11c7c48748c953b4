// The shell's public face for tests (`*.test.ts(x)` files only): a signed-in shell around a view
// under test, and the shell's clock and address that a test drives.
export { create_test_shell, ShellTestProvider, TEST_ACCOUNT, type TestShellOptions } from "./ShellTestProvider";
export { navigate } from "../path_router";
export { POLL_INTERVAL_MS } from "../view_data/useDataPolling";
export { BEFORE_LEAVE_EVENT } from "../leave_confirmation";
