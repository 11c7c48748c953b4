// Answers the application's save dialog as a user would, through the accessibility bus: the GTK
// file chooser of the test build (GTK_USE_PORTAL=0, so it is GTK's own dialog) gets the file name
// typed into its name field and its save button pressed. Debian's python3-gi with the AT-SPI
// bindings does the reading; the application must share the session bus given in `env`.
//
//   await answerSaveDialog(env, "/tmp/x/volume-1.json");   // resolves once the dialog was answered

import { spawn } from "node:child_process";

const ANSWER = String.raw`
import sys, time, gi
gi.require_version("Atspi", "2.0")
from gi.repository import Atspi

target, limit = sys.argv[1], time.time() + float(sys.argv[2])
SAVE_NAMES = {"Save", "_Save", "保存", "保存(_S)"}

def walk(node):
    yield node
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield from walk(child)

def chooser():
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(index)
        if app is None:
            continue
        for node in walk(app):
            if node.get_role() == Atspi.Role.FILE_CHOOSER and node.get_state_set().contains(Atspi.StateType.SHOWING):
                return node
    return None

while time.time() < limit:
    dialog = chooser()
    if dialog is None:
        time.sleep(0.1)
        continue
    fields = [n for n in walk(dialog) if n.get_role() == Atspi.Role.TEXT and n.get_state_set().contains(Atspi.StateType.EDITABLE)]
    buttons = [n for n in walk(dialog) if n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() in SAVE_NAMES]
    if not fields or not buttons:
        time.sleep(0.1)
        continue
    fields[0].get_editable_text_iface().set_text_contents(target)
    buttons[0].get_action_iface().do_action(0)
    sys.exit(0)
sys.exit("no save dialog appeared")
`;

/** Waits for the next save dialog and saves to `file`. */
export function answerSaveDialog(env, file, ms = 20_000) {
  return new Promise((resolve, reject) => {
    const child = spawn("/usr/bin/python3", ["-c", ANSWER, file, String(ms / 1000)], {
      env,
      stdio: ["ignore", "ignore", "pipe"],
    });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    child.on("error", reject);
    child.on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`the save dialog was not answered: ${stderr}`))));
  });
}

/** The environment the application needs so its dialogs can be answered this way. */
export const dialogEnv = { GTK_USE_PORTAL: "0", NO_AT_BRIDGE: "0", GTK_A11Y: "atspi" };
