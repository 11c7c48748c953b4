import { error_message } from "../../native/request_error";
import { single_flight } from "../../ui/single_flight";
import { collect_leave_messages } from "../leave_confirmation";
import type { LeaveAction } from "../LeaveConfirmDialog";
import type { ShellOperations } from "../store/operations";
import { StepStopped, type ShellCore } from "../store/shell_core";

const TEXT_SAVE_FIRST = "请先保存草稿后返回：";

/** The way home and the back button: asks before dropping unsaved work, saves drafts (the
 *  "before-home" step), and goes to the home page in place of the current entry. One at a time:
 *  a back request while one runs is ignored. */
export function make_back_navigation({
  state,
  navigate,
  runStep,
}: Pick<ShellCore, "state" | "navigate" | "runStep">): Pick<
  ShellOperations,
  "leave_to_home" | "request_back" | "ask_before_leaving"
> {
  const flight = single_flight();

  const ask_before_leaving = async (messages: string[], action: LeaveAction = "home") => {
    const leave = await new Promise<boolean>((resolve) => state.set({ leaveQuestion: { messages, resolve, action } }));
    state.set({ leaveQuestion: null });
    return leave;
  };

  const leave_to_home = async () => {
    await flight.run(async () => {
      try {
        const messages = collect_leave_messages();
        if (messages.length > 0) {
          if (!(await ask_before_leaving(messages))) return;
        }
        await runStep("before-home");
        navigate("/home", { replace: true });
        state.set(({ records }) => ({ pageError: "", records: { ...records, currentTask: null } }));
      } catch (failure) {
        if (!(failure instanceof StepStopped)) state.set({ pageError: TEXT_SAVE_FIRST + error_message(failure) });
      }
    });
  };

  const request_back = () => {
    const host = (window as { SelvaneNavigation?: { requestBack?: unknown } }).SelvaneNavigation;
    if (typeof host?.requestBack === "function") {
      (host.requestBack as () => void)();
      return;
    }
    void leave_to_home();
  };

  return { leave_to_home, request_back, ask_before_leaving };
}
