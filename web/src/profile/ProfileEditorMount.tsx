import { useEffect, useState } from "react";
import {
  type BusinessProfileSnapshot as GateSnapshot,
  useAccount,
  useAccountScopedState,
  useNavigate,
  usePath,
  useProfileGate,
  useReloadAccount,
  useRequests,
  useSelectProfile,
} from "../shell";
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

// The success line of a save, kept across the editor's restart on the saved version.
const SAVED_TEXT_KEY = "profile.savedText";
interface SavedText {
  version: number;
  text: string;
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
  const version = read instanceof Error ? undefined : read.version;
  const [carried, setCarried] = useAccountScopedState<SavedText | null>(SAVED_TEXT_KEY, null);
  const [savedText] = useState(() => (carried && carried.version === version ? carried.text : ""));
  useEffect(() => {
    if (carried && carried.version === version) setCarried(null);
  }, [carried, version, setCarried]);
  if (read instanceof Error) return <ErrorAlert text={read.message} />;
  const name = account.account.name ?? "";
  const firstUse = !read.ready || name.trim() === "";

  const onSaved = async (saved: BusinessProfileSnapshot, successText: string) => {
    setCarried({ version: saved.version, text: successText });
    // The editor starts again on the saved version once the account holds the saved nickname, so
    // it never starts from the name the save replaced.
    const reloaded = await reloadAccount().finally(() => storeLoaded({ ...saved }));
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
      savedText={savedText}
      onReload={reload}
      onLogout={onSignOut}
    />
  );
}
