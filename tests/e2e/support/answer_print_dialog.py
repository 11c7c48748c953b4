# Answers the next GTK print dialog on the accessibility bus as a user would.
# Usage: answer_print_dialog.py cancel|open <seconds>; exits 0 once done, else says why on standard error.
# "cancel" presses the dialog's cancel button and waits until the dialog has gone; "open" only waits
# until a dialog is ready and leaves it open.

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from accessible_tree import children, descendants, gone, has_state  # noqa: E402

action, deadline = sys.argv[1], time.monotonic() + float(sys.argv[2])
if action not in {"cancel", "open"}:
    sys.exit(f"unknown action {action!r}")
# The buttons' accessible names, mnemonic removed, in the locales the tests run in.
PRINT_NAMES = {"Print", "打印", "打印(P)"}
CANCEL_NAMES = {"Cancel", "取消", "取消(C)"}


def shown_buttons(dialog):
    return {
        node.get_name(): node
        for node in descendants(dialog)
        if node.get_role() == Atspi.Role.PUSH_BUTTON and has_state(node, Atspi.StateType.SHOWING)
    }


def open_dialog():
    """The shown print dialog among the top-level windows of every application, with its buttons.
    Only the top level is searched: the main window holds the whole web page."""
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        for window in children(application):
            if window.get_role() == Atspi.Role.DIALOG and has_state(window, Atspi.StateType.SHOWING):
                buttons = shown_buttons(window)
                if PRINT_NAMES & buttons.keys() and CANCEL_NAMES & buttons.keys():
                    return window, buttons
    return None, {}


def answer():
    while time.monotonic() < deadline:
        dialog, buttons = open_dialog()
        if dialog is None:
            time.sleep(0.1)
            continue
        if action == "open":
            return None
        cancel = next(buttons[name] for name in CANCEL_NAMES if name in buttons)
        cancel.get_action_iface().do_action(0)
        while time.monotonic() < deadline:
            if gone(dialog):
                return None
            time.sleep(0.1)
        return "the print dialog stayed open after cancelling"
    return "no print dialog appeared"


failure = answer()
sys.exit(failure)
