import {
  useAccount,
  useNavigate,
  usePath,
  useProfileGate,
  useReloadAccount,
  useRequests,
  useSelectProfile,
} from "../shell/store";
import type { BusinessProfileSnapshot as GateSnapshot } from "../shell/profile_gate";
import { ErrorAlert } from "../ui/ErrorAlert";
import { error_message } from "../native/request_error";
import { BusinessProfileEditor } from "./BusinessProfileEditor";
import { read_profile_snapshot, type BusinessProfileSnapshot } from "./profile_editor";

function checked(snapshot: GateSnapshot): BusinessProfileSnapshot | Error {
  try {
    return read_profile_snapshot(snapshot);
  } catch (failure) {
    return new Error(error_message(failure));
  }
}

/** The business profile editor inside the shell's profile area (and its onboarding frame). */
export default function ProfileEditorMount({ snapshot, onSignOut }: { snapshot: GateSnapshot; onSignOut: () => void }) {
  const account = useAccount();
  const { shell_request } = useRequests();
  const { reload, storeLoaded } = useProfileGate();
  const reloadAccount = useReloadAccount();
  const selectProfile = useSelectProfile();
  const navigate = useNavigate();
  const path = usePath();
  const read = checked(snapshot);
  if (read instanceof Error) return <ErrorAlert text={read.message} />;
  const name = account.account.name ?? "";
  const firstUse = !read.ready || name.trim() === "";

  const onSaved = async (saved: BusinessProfileSnapshot) => {
    storeLoaded({ ...saved });
    const reloaded = await reloadAccount();
    selectProfile(saved.profileId);
    if (firstUse && saved.ready && (reloaded.account.name ?? "").trim() !== "" && path === "/business-profile") {
      navigate("/home", { replace: true });
    }
  };

  return (
    <BusinessProfileEditor
      snapshot={read}
      nickname={name}
      request={shell_request}
      firstUse={firstUse}
      onSaved={onSaved}
      onReload={reload}
      onLogout={onSignOut}
    />
  );
}
