import { useState } from "react";
import { NeedsPanel } from "../conversation/NeedsPanel";
import CourseInbox from "../learning/CourseInbox";
import { TaskBalancePanel } from "../entitlements/TaskBalancePanel";
import { MembershipQuotaSummary } from "../entitlements/MembershipQuotaSummary";
import { is_companion_platform } from "../native/companion";
import { is_ai_consent_current } from "../privacy/request_guards";
import {
  account_label,
  is_cost_based,
  useAccount,
  useConsent,
  useNavigate,
  useProfileGate,
  useRequests,
  useSetCurrentTask,
  useTasks,
} from "../shell";
import { missingStoreFields } from "../results/store_fields";
import { find_capability } from "../workflow/catalogue/capabilities";
import { membership_expired } from "./membership";
import { ModeHome } from "./ModeHome";

type Profile = { id: string; name?: string; data?: unknown };

/** The guided-mode home as the shell mounts it on "/home", with the panels the shell places in it. */
export default function ModeHomeMount() {
  const snapshot = useAccount();
  const tasks = useTasks();
  const consent = useConsent();
  const { gate } = useProfileGate();
  const { shell_request, guided_request } = useRequests();
  const navigate = useNavigate();
  const setCurrentTask = useSetCurrentTask();
  const [companion] = useState(is_companion_platform);
  const cost = is_cost_based(snapshot);
  const now = Date.now();
  const all = (snapshot.profiles ?? []) as Profile[];
  const business = gate?.snapshot;
  const profiles = business ? all.filter((profile) => profile.id === business.profileId) : all;
  const missing = business?.ready === true ? [] : missingStoreFields(all[0]?.data);
  return (
    <ModeHome
      name={snapshot.account.name ?? ""}
      accountLabel={account_label(snapshot.account, cost, now)}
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
      <NeedsPanel
        aiConsentCurrent={is_ai_consent_current(consent.record)}
        credentialSetup={snapshot.needsCredentialSetup === true}
        membershipExpired={membership_expired(snapshot.account, cost, now)}
        missingFields={missing}
        notices={snapshot.notices ?? []}
        iosCompanion={companion}
        onAi={() => navigate("/account/security/ai")}
        onCredentials={() => navigate("/account")}
        onWallet={() => navigate("/membership")}
        onProfile={() => navigate("/profiles")}
      />
      {cost ? null : <TaskBalancePanel request={guided_request} find_capability={find_capability} />}
      <CourseInbox key={snapshot.account.id} />
    </ModeHome>
  );
}
