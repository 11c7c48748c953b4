import { is_companion_platform, is_companion_role_refused } from "../native/companion";
import {
  path_segment_after,
  useAccount,
  useConsent,
  useNavigate,
  usePath,
  useRequests,
  useShellOperations,
} from "../shell";
import { AccountDataPage } from "./AccountDataPage";
import { AccountSecurityPage } from "./AccountSecurityPage";
import type { SecuritySubPage } from "./SecurityOverview";

const SECURITY_PATH = "/account/security";

/** Account security at /account/security and below, mounted per account by the shell's view table. */
export default function AccountSecurityView() {
  const snapshot = useAccount();
  const path = usePath();
  const navigate = useNavigate();
  const { shell_request } = useRequests();
  const consent = useConsent();
  const operations = useShellOperations();
  const refused = is_companion_role_refused(is_companion_platform(), snapshot.account.role);
  const open = (page: SecuritySubPage) => navigate(page === "" ? SECURITY_PATH : SECURITY_PATH + "/" + page);
  const moduleName = (moduleId: unknown) =>
    snapshot.modules?.find((module) => module.id === moduleId)?.name ?? "工具任务";

  return (
    <AccountSecurityPage
      page={path.startsWith(SECURITY_PATH + "/") ? path_segment_after(path, SECURITY_PATH + "/") : ""}
      name={snapshot.account.name ?? ""}
      request={shell_request}
      aiConsent={consent.record}
      aiPaused={consent.isPaused()}
      onAiChanged={consent.reread}
      onOpen={open}
      onBack={() => navigate(refused ? "/home" : "/account")}
      onDeletion={operations.delete_account}
      onReceipt={operations.show_deletion_receipt}
      allowRecovery={!refused}
      dataContent={<AccountDataPage request={shell_request} onBack={() => open("")} moduleName={moduleName} />}
    />
  );
}
