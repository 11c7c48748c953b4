# Answers the next GTK save dialog on the accessibility bus as a user would: types the path into the
# dialog's name field, presses its save button, and waits until the dialog has gone.
# Usage: answer_save_dialog.py <path> <seconds>; exits 0 once saved, else says why on standard error.
# With an empty path it only waits until a dialog is ready and leaves it open.

import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

from accessible_tree import children, descendants, gone, has_state  # noqa: E402

target, deadline = sys.argv[1], time.monotonic() + float(sys.argv[2])
# The save button's accessible name, mnemonic removed, in the locales the tests run in.
SAVE_NAMES = {"Save", "保存", "保存(S)"}
DIALOG_ROLES = {Atspi.Role.FILE_CHOOSER, Atspi.Role.DIALOG}


def open_dialog():
    """The shown file chooser among the top-level windows of every application, if any. Only the
    top level is read: the main window holds the whole web page."""
    desktop = Atspi.get_desktop(0)
    for application in children(desktop):
        for window in children(application):
            if window.get_role() in DIALOG_ROLES and has_state(window, Atspi.StateType.SHOWING):
                if window.get_role() == Atspi.Role.FILE_CHOOSER or any(
                    node.get_role() == Atspi.Role.FILE_CHOOSER for node in descendants(window)
                ):
                    return window
    return None


def controls(dialog):
    shown = [node for node in descendants(dialog) if has_state(node, Atspi.StateType.SHOWING)]
    fields = [
        node
        for node in shown
        if node.get_role() == Atspi.Role.TEXT and has_state(node, Atspi.StateType.EDITABLE)
    ]
    buttons = [node for node in shown if node.get_role() == Atspi.Role.PUSH_BUTTON and node.get_name() in SAVE_NAMES]
    return fields, buttons


def answer():
    while time.monotonic() < deadline:
        dialog = open_dialog()
        fields, buttons = controls(dialog) if dialog else ([], [])
        if len(fields) != 1 or len(buttons) != 1:
            time.sleep(0.1)
            continue
        if not target:
            return None
        fields[0].get_editable_text_iface().set_text_contents(target)
        buttons[0].get_action_iface().do_action(0)
        while time.monotonic() < deadline:
            if gone(dialog):
                return None
            time.sleep(0.1)
        names = sorted(node.get_name() for node in descendants(dialog) if node.get_role() == Atspi.Role.LABEL)
        return f"the save dialog stayed open after saving to {target}: {names}"
    return "no save dialog appeared"


failure = answer()
sys.exit(failure)
