// A private accessibility bus with its registry, on which the tests answer the application's GTK
// dialogs as a user would (GTK's own dialogs, GTK_USE_PORTAL=0), through answerer scripts run with
// Debian's python3-gi and AT-SPI bindings.
//
//   const bus = await startAccessibilityBus();
//   await withApp(body, { env: { ...secrets.env, ...bus.env } });
//   await bus.answer("answer_save_dialog.py", [file], 60_000, "the save dialog was not answered");
//   bus.stop();
//
// The bus is the run's own and is named to the application directly (AT_SPI_BUS_ADDRESS), so neither
// the session bus (tests give the application a private one) nor an address left on the display by an
// earlier run decides where a dialog is found.

import { execFile, spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { nameHasOwner, startBus } from "./keyring.js";

const here = path.dirname(fileURLToPath(import.meta.url));
const registryDaemon = "/usr/libexec/at-spi2-registryd";
const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A private accessibility bus with its registry, and how to run an answerer script on it. */
export async function startAccessibilityBus() {
  const bus = await startBus();
  const env = { GTK_USE_PORTAL: "0", NO_AT_BRIDGE: "0", AT_SPI_BUS_ADDRESS: bus.address };
  const registry = spawn(registryDaemon, [], { env: { ...process.env, ...env }, stdio: "ignore" });
  const stop = () => {
    registry.kill("SIGKILL");
    bus.stop();
  };
  const deadline = Date.now() + 60_000;
  while (!(await nameHasOwner(bus.address, "org.a11y.atspi.Registry"))) {
    if (Date.now() > deadline || registry.exitCode !== null) {
      stop();
      throw new Error("the accessibility registry did not start");
    }
    await sleep(50);
  }
  return {
    /** Goes into the application's environment. */
    env,
    /** Runs the answerer `script` (beside this file) with `args` and its time limit of `ms`; rejects
     *  with `failure` and the script's reason when it does not succeed. */
    answer: (script, args, ms, failure) =>
      run("/usr/bin/python3", [path.join(here, script), ...args, String(ms / 1000)], {
        env: { ...process.env, ...env },
        timeout: ms + 5_000,
      }).then(
        () => undefined,
        (error) => {
          throw new Error(`${failure}: ${error.stderr || error.message}`);
        },
      ),
    stop,
  };
}
