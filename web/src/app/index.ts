// The composition root: the one place that knows every area. It hands the areas' views and shell
// operations to the shell's registration points, then offers the shell's roots to start the page.
import { SignInPage } from "../account/SignInPage";
import { ProfileLoading, register_area_views, register_shell_operations } from "../shell";
import { DraftReplaceQuestion } from "../tools/DraftReplaceQuestion";
import { UpdateNotice } from "../update/UpdateNotice";
import { area_view } from "./area_view";
import { OPERATION_TABLE } from "./operation_table";
import { VIEW_TABLE } from "./view_table";

register_shell_operations(OPERATION_TABLE);
register_area_views({
  places: VIEW_TABLE,
  ProfileEditor: area_view((views) => views.ProfileEditorMount, ProfileLoading),
  SignInPage,
  MemberQuestion: DraftReplaceQuestion,
  WorkspaceNotice: UpdateNotice,
});

export { AppRoot } from "../shell/AppRoot";
export { PageRoot } from "./PageRoot";
