import { TaskBalancePanel } from "../../entitlements/TaskBalancePanel";
import { MembershipQuotaSummary } from "../../entitlements/MembershipQuotaSummary";
import { account_label, is_cost_based } from "../../shell/nav_items";
import { useAccount, useNavigate, useProfileGate, useRequests, useSetCurrentTask, useTasks } from "../../shell/store";
import { missingStoreFields } from "../../results/store_fields";
import { find_capability } from "../catalogue/capabilities";
import { ModeHome } from "./ModeHome";

type Profile = { id: string; name?: string; data?: unknown };

/** The guided-mode home as the shell mounts it on "/home", with the panels the shell places in it. */
export default function ModeHomeMount() {
  const snapshot = useAccount();
  const tasks = useTasks();
  const { gate } = useProfileGate();
  const { shell_request, guided_request } = useRequests();
  const navigate = useNavigate();
  const setCurrentTask = useSetCurrentTask();
  const cost = is_cost_based(snapshot);
  const all = (snapshot.profiles ?? []) as Profile[];
  const business = gate?.snapshot;
  const profiles = business ? all.filter((profile) => profile.id === business.profileId) : all;
  const missing = business?.ready === true ? [] : missingStoreFields(all[0]?.data);
  return (
    <ModeHome
      name={snapshot.account.name ?? ""}
      accountLabel={account_label(snapshot.account, cost, Date.now())}
      profiles={profiles}
      balance={snapshot.balance}
      costMembership={cost ? <MembershipQuotaSummary request={shell_request} /> : undefined}
      recent={(tasks ?? []).filter((task) => task.status === "completed").slice(0, 4)}
      missing={missing}
      onNavigate={(path) => navigate(path)}
      onOpenResult={(task) => {
        setCurrentTask({ id: task.id });
        navigate("/results/" + task.id);
      }}
    >
      {cost ? null : <TaskBalancePanel request={guided_request} find_capability={find_capability} />}
    </ModeHome>
  );
}
