import type { LeaveAction } from "../LeaveConfirmDialog";
import type { ViewKey } from "../view_paths";

/** What the shell does for its views besides reading state: `CoreShellOperations` are the shell's
 *  own; an area that builds a shell
 *  operation (open a tool, submit a task, open a result...) adds its name here by augmentation
 *
 *    declare module "../shell" {
 *      interface ShellOperations { open_tool: (moduleId: string) => void }
 *    }
 *
 *  and its factory with one line in `web/src/app/operation_table.ts`. */
export interface CoreShellOperations {
  /** Menu navigation: makes the view current, goes to its path, clears the page error and the
   *  current task. */
  go_to_view: (key: ViewKey) => void;
  /** The business profile page ("/business-profile"), remembering a guided page as the way back. */
  open_business_profile: () => void;
  /** From a result back to where it was opened from. */
  return_to_results: () => void;
  /** The back button's text on a result page. */
  results_back_label: () => string;
  /** Home in place of the current entry, after asking about unsaved work and saving drafts. */
  leave_to_home: () => Promise<void>;
  /** The back button of a view: the host's own back when it has one, else `leave_to_home`. */
  request_back: () => void;
  /** Shows the leave confirmation over the shell and resolves with the answer (true: leave). */
  ask_before_leaving: (messages: string[], action?: LeaveAction) => Promise<boolean>;
  sign_out: () => Promise<void>;
  /** Loads a view's data (the current view when none is named); failures go to the page error. */
  load_view_data: (view?: ViewKey) => Promise<void>;
  restart_polling: () => void;
  /** Account access stops: nothing more is sent and the root shows the stopped screen. */
  stop_account_access: () => void;
  /** The wallet's ledger mark: a result opened from ledger page `page` returns there. */
  mark_opened_from_ledger: (page: number) => void;
}

// eslint-disable-next-line @typescript-eslint/no-empty-object-type -- areas add their operations by declaration merging
export interface ShellOperations extends CoreShellOperations {}
