import { memo, useCallback, useMemo } from "react";
import {
  runtime_status_labels,
  useAccount,
  useAccountScopedState,
  useBusy,
  useManagement,
  useRequests,
  useRunOperation,
  useRuntimeStatus,
  useSetNotice,
  useSetPageError,
  useShellOperations,
} from "../shell";
import { error_message } from "../native/request_error";
import { useStartedStockRead } from "../entitlements/useStartedStockRead";
import { ManagementDesk, type DeskServices } from "./ManagementDesk";
import { read_management_snapshot, type IssuedCode } from "./management_api";
import { desk_blocks, is_below_first_screen, is_cost_based } from "./staff_roles";

/** The business desk. The shell mounts it as the view opens and shows its own loading status until
 *  the management snapshot is loaded; meanwhile the desk begins the stock panel's read, which needs
 *  nothing from the snapshot, so the two run side by side. It does so too where the stock panel is
 *  drawn after the desk's first frame, so that its read still leaves as the view opens. */
function ManagementView() {
  const snapshot = useAccount();
  const reply = useManagement();
  const { shell_request } = useRequests();
  const runOperation = useRunOperation();
  const busy = useBusy();
  const setNotice = useSetNotice();
  const setPageError = useSetPageError();
  const { load_view_data, refresh_management } = useShellOperations();
  const status = useRuntimeStatus();
  // Shown until hidden or replaced; they start over with another account.
  const [issuedCodes, setIssuedCodes] = useAccountScopedState<IssuedCode[]>("management.issuedCodes", []);
  const costBased = is_cost_based(snapshot.billingBasis);
  const showsStock = desk_blocks(snapshot.account.role, costBased).includes("agent-stock");
  const stockLater = is_below_first_screen("agent-stock", snapshot.account.role, costBased);
  const stockRead = useStartedStockRead(snapshot.account, shell_request, showsStock && (reply === null || stockLater));

  const read = useMemo(() => {
    try {
      return { management: read_management_snapshot(reply), error: "" };
    } catch (failure) {
      return { management: null, error: error_message(failure) };
    }
  }, [reply]);

  const loadManagement = useCallback(() => load_view_data("manage"), [load_view_data]);

  const services: DeskServices = {
    request: shell_request,
    runOperation,
    busy,
    loadManagement,
    refreshManagement: refresh_management,
    setNotice,
    setPageError,
    issuedCodes,
    setIssuedCodes,
  };

  if (reply === null) return null;
  if (!read.management) {
    return (
      <section className="panel">
        <p role="alert">{read.error}</p>
      </section>
    );
  }
  return (
    <ManagementDesk
      account={snapshot.account}
      costBased={costBased}
      pointsLabel={runtime_status_labels(status).points}
      management={read.management}
      services={services}
      stockRead={stockRead}
    />
  );
}

// The shell renders its views again whenever what it mounts them by changes, such as the learning
// snapshot read beside this desk's; the desk renders for its own data only.
export default memo(ManagementView);
