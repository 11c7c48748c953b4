import { is_companion_platform } from "../native/companion";
import {
  useAccount,
  useAccountScopedState,
  useNavigate,
  useReloadAccount,
  useRequests,
  useSelectedProfile,
  useSetNotice,
  useShellOperations,
} from "../shell";
import { missingStoreFields } from "../results/store_fields";
import { find_capability } from "../workflow/catalogue/capabilities";
import { WalletView } from "./WalletView";

/** The wallet at /membership, mounted by the shell's view table. */
export default function WalletRoute() {
  const snapshot = useAccount();
  const { shell_request, guided_request } = useRequests();
  const operations = useShellOperations();
  const navigate = useNavigate();
  const selectedProfile = useSelectedProfile();
  const [ledgerPage, setLedgerPage] = useAccountScopedState("wallet.ledgerPage", 1);
  const [focusTaskId, setFocusTaskId] = useAccountScopedState<string | null>("wallet.focusTaskId", null);
  const profile = snapshot.profiles?.find((entry) => entry.id === selectedProfile) ?? snapshot.profiles?.[0];

  return (
    <WalletView
      snapshot={snapshot}
      request={shell_request}
      guidedRequest={guided_request}
      findCapability={find_capability}
      missingStoreFields={missingStoreFields(profile?.data)}
      companion={is_companion_platform()}
      goToView={operations.go_to_view}
      navigate={(path) => navigate(path)}
      reloadAccount={useReloadAccount()}
      loadViewData={operations.load_view_data}
      setNotice={useSetNotice()}
      ledgerPage={ledgerPage}
      setLedgerPage={setLedgerPage}
      focusTaskId={focusTaskId}
      setFocusTaskId={(taskId) => {
        setFocusTaskId(taskId);
        if (taskId !== null) operations.mark_opened_from_ledger(ledgerPage);
      }}
    />
  );
}
