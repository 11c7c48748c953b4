// Answers the application's save dialogs as a user would, on a private accessibility bus
// (accessibility_bus.js): GTK's own file chooser gets the path typed into its name field and its save
// button pressed (answer_save_dialog.py).
//
//   const dialogs = await startSaveDialogs();
//   await withApp(body, { env: { ...secrets.env, ...dialogs.env } });
//   // in body, after the action that opens the dialog:
//   await dialogs.answer("/tmp/x/volume-1.json");   // resolves once the dialog saved and went away
//   await dialogs.opened();                         // resolves once a dialog is open, left unanswered
//   dialogs.stop();

import { startAccessibilityBus } from "./accessibility_bus.js";

/** A private accessibility bus with its registry, and how to answer save dialogs on it. */
export async function startSaveDialogs() {
  return saveDialogsOn(await startAccessibilityBus());
}

/** How to answer save dialogs on `bus` (accessibility_bus.js). */
export function saveDialogsOn(bus) {
  // The answerer with a path saves there; with an empty one it only waits for a dialog to be ready.
  const answerer = (file, ms, failure) => bus.answer("answer_save_dialog.py", [file], ms, failure);
  return {
    /** Goes into the application's environment. */
    env: bus.env,
    /** Waits for the next save dialog and saves to `file`. */
    answer: (file, ms = 60_000) => answerer(file, ms, "the save dialog was not answered"),
    /** Waits until a save dialog is open and ready, and leaves it so. */
    opened: (ms = 60_000) => answerer("", ms, "no save dialog opened"),
    stop: bus.stop,
  };
}
