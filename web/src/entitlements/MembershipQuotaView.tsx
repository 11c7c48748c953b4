import { useRequests } from "../shell";
import { MembershipQuotaPage } from "./MembershipQuotaPage";

/** The wallet under cost-based billing: only the membership and quota page. */
export default function MembershipQuotaView() {
  return <MembershipQuotaPage request={useRequests().shell_request} />;
}
