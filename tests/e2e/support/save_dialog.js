// Answers the application's save dialogs as a user would, through the accessibility bus: GTK's own
// file chooser (GTK_USE_PORTAL=0) gets the path typed into its name field and its save button
// pressed (answer_save_dialog.py, with Debian's python3-gi and AT-SPI bindings).
//
//   const dialogs = await startSaveDialogs();       // a private accessibility bus with its registry
//   await withApp(body, { env: { ...secrets.env, ...dialogs.env } });
//   // in body, after the action that opens the dialog:
//   await dialogs.answer("/tmp/x/volume-1.json");   // resolves once the dialog saved and went away
//   await dialogs.opened();                         // resolves once a dialog is open, left unanswered
//   dialogs.stop();
//
// The accessibility bus is the run's own and is named to the application directly
// (AT_SPI_BUS_ADDRESS), so neither the session bus (tests give the application a private one) nor an
// address left on the display by an earlier run decides where the dialog is found.

import { execFile, spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { nameHasOwner, startBus } from "./keyring.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const answerScript = path.join(here, "answer_save_dialog.py");
const registryDaemon = "/usr/libexec/at-spi2-registryd";
const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A private accessibility bus with its registry, and how to answer save dialogs on it. */
export async function startSaveDialogs() {
  const bus = await startBus();
  const env = { GTK_USE_PORTAL: "0", NO_AT_BRIDGE: "0", AT_SPI_BUS_ADDRESS: bus.address };
  const registry = spawn(registryDaemon, [], { env: { ...process.env, ...env }, stdio: "ignore" });
  const stop = () => {
    registry.kill("SIGKILL");
    bus.stop();
  };
  const deadline = Date.now() + 10_000;
  while (!(await nameHasOwner(bus.address, "org.a11y.atspi.Registry"))) {
    if (Date.now() > deadline || registry.exitCode !== null) {
      stop();
      throw new Error("the accessibility registry did not start");
    }
    await sleep(50);
  }
  // The answerer with a path saves there; with an empty one it only waits for a dialog to be ready.
  const answerer = (file, ms, failure) =>
    run("/usr/bin/python3", [answerScript, file, String(ms / 1000)], {
      env: { ...process.env, ...env },
      timeout: ms + 5_000,
    }).catch((error) => {
      throw new Error(`${failure}: ${error.stderr || error.message}`);
    });
  return {
    /** Goes into the application's environment. */
    env,
    /** Waits for the next save dialog and saves to `file`. */
    answer: (file, ms = 20_000) => answerer(file, ms, "the save dialog was not answered"),
    /** Waits until a save dialog is open and ready, and leaves it so. */
    opened: (ms = 20_000) => answerer("", ms, "no save dialog opened"),
    stop,
  };
}
