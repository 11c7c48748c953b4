import type { AccountSnapshot } from "../account_records";
import { is_reply_dropped } from "../store/scoped_requests";
import { StepStopped, type RunOperation, type SetNotice } from "../store/shell_core";
import type { ExternalStore } from "../store/external_store";
import type { ShellState } from "../store/shell_state";

const TEXT_SAVED = "已保存";
const TEXT_FAILED = "操作失败";

function scroll_first_error_into_view() {
  requestAnimationFrame(() => {
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches ?? false;
    document.querySelector(".error")?.scrollIntoView({ block: "center", behavior: reduced ? "auto" : "smooth" });
  });
}

/** A failure that the user has already been told of, or that belongs to an account no longer
 *  shown: nothing goes to the page error strip. */
function is_quiet(failure: unknown): boolean {
  return failure instanceof StepStopped || is_reply_dropped(failure);
}

export function make_run_operation(
  state: ExternalStore<ShellState>,
  setNotice: SetNotice,
  reloadAccount: () => Promise<AccountSnapshot>,
): RunOperation {
  return async (operation, success = TEXT_SAVED, reload = true) => {
    state.set({ busy: true, pageError: "" });
    setNotice("");
    try {
      const result = await operation();
      if (reload) await reloadAccount();
      if (success !== "") setNotice(success);
      return result;
    } catch (failure) {
      if (!is_quiet(failure)) state.set({ pageError: failure instanceof Error ? failure.message : TEXT_FAILED });
      return undefined;
    } finally {
      state.set({ busy: false });
      scroll_first_error_into_view();
    }
  };
}
