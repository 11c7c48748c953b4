import { useAccount, useShellOperations } from "../shell";
import { StaffHome } from "./StaffHome";

/** The home of the staff roles, as the shell mounts it. */
export default function StaffHomeView() {
  const snapshot = useAccount();
  const { go_to_view } = useShellOperations();
  return <StaffHome snapshot={snapshot} goToView={go_to_view} />;
}
