import { login_device } from "../native/bridge";
import {
  account_label,
  is_cost_based,
  useAccount,
  useBusy,
  useNavigate,
  useRequests,
  useRunOperation,
  useSetPageError,
} from "../shell";
import { AccountPage } from "./AccountPage";

/** The account view at /account, mounted by the shell's view table. */
export default function AccountView() {
  const snapshot = useAccount();
  const navigate = useNavigate();
  return (
    <AccountPage
      snapshot={snapshot}
      accountLabel={account_label(snapshot.account, is_cost_based(snapshot), Date.now())}
      busy={useBusy()}
      request={useRequests().shell_request}
      run_operation={useRunOperation()}
      setError={useSetPageError()}
      deviceId={() => login_device().deviceId}
      navigate={(path) => navigate(path)}
    />
  );
}
