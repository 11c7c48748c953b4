// What the shell does for unsaved business-profile edits whatever view is shown: signing out
// stops on the profile being edited, leaving or reloading the page asks first, and the edits of
// an account are forgotten when it goes.
import { account_id_of, type ShellOperationFactory, StepStopped } from "../shell";
import { unsavedProfileEdits } from "./unsaved_profile_edits";

const PROFILES_PATH = "/profiles";
const TEXT_PROFILE_UNSAVED = "门店资料尚未保存，请保存或放弃本次修改后再退出。";

export const profile_operation_factory: ShellOperationFactory = (core) => {
  const account = () => account_id_of(core.state.get());

  core.registerStep(
    "before-sign-out",
    async () => {
      const edit = unsavedProfileEdits.first(account());
      if (!edit) return;
      core.state.set(({ records }) => ({ records: { ...records, selectedProfile: edit.profileId } }));
      core.navigate(PROFILES_PATH);
      core.setNotice(TEXT_PROFILE_UNSAVED, "warning");
      throw new StepStopped();
    },
    "unsaved-profile",
  );
  core.registerLeaveCheck(() => unsavedProfileEdits.first(account()) !== undefined);

  core.registerAccountReset((previous) => unsavedProfileEdits.clear(previous));
  return {};
};
