// What the shell does for unsaved business-profile edits whatever view is shown: signing out and
// installing an update (which closes the application) stop on the profile being edited, leaving
// or reloading the page asks first, and the edits of an account are forgotten when it goes.
import { account_id_of, type ShellOperationFactory, StepStopped } from "../shell";
import { unsavedProfileEdits } from "./unsaved_profile_edits";

const PROFILES_PATH = "/profiles";
// The warning of each step the edit stops, in the words of what waits for it.
const TEXT_PROFILE_UNSAVED = {
  "before-sign-out": "门店资料尚未保存，请保存或放弃本次修改后再退出。",
  "before-update": "门店资料尚未保存，请保存或放弃本次修改后再更新。",
} as const;

export const profile_operation_factory: ShellOperationFactory = (core) => {
  const account = () => account_id_of(core.state.get());

  const stop_on_unsaved_edit = async (warning: string) => {
    const edit = unsavedProfileEdits.first(account());
    if (!edit) return;
    core.state.set(({ records }) => ({ records: { ...records, selectedProfile: edit.profileId } }));
    core.navigate(PROFILES_PATH);
    core.setNotice(warning, "warning");
    throw new StepStopped();
  };
  for (const step of ["before-sign-out", "before-update"] as const) {
    core.registerStep(step, () => stop_on_unsaved_edit(TEXT_PROFILE_UNSAVED[step]), "unsaved-profile");
  }
  core.registerLeaveCheck(() => unsavedProfileEdits.first(account()) !== undefined);

  core.registerAccountReset((previous) => unsavedProfileEdits.clear(previous));
  return {};
};
