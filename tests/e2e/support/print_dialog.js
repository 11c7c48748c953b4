// Answers the application's print dialogs as a user would, on a private accessibility bus
// (accessibility_bus.js): GTK's print dialog gets its cancel button pressed (answer_print_dialog.py).
//
//   const dialogs = await startPrintDialogs();
//   await withApp(body, { env: { ...secrets.env, ...dialogs.env } });
//   // in body, after the action that opens the dialog:
//   await dialogs.cancel();   // resolves once the dialog was cancelled and went away
//   await dialogs.opened();   // resolves once a dialog is open, left unanswered
//   dialogs.stop();

import { startAccessibilityBus } from "./accessibility_bus.js";

/** A private accessibility bus with its registry, and how to answer print dialogs on it. */
export async function startPrintDialogs() {
  return printDialogsOn(await startAccessibilityBus());
}

/** How to answer print dialogs on `bus` (accessibility_bus.js). */
export function printDialogsOn(bus) {
  const answerer = (action, ms, failure) => bus.answer("answer_print_dialog.py", [action], ms, failure);
  return {
    /** Goes into the application's environment. */
    env: bus.env,
    /** Waits for the next print dialog and closes it without printing. */
    cancel: (ms = 60_000) => answerer("cancel", ms, "the print dialog was not cancelled"),
    /** Waits until a print dialog is open and ready, and leaves it so. */
    opened: (ms = 60_000) => answerer("open", ms, "no print dialog opened"),
    stop: bus.stop,
  };
}
