# Walking the accessibility tree of the desktop, shared by the scripts that answer GTK dialogs.

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A busy machine answers accessibility calls slowly. A call that gave up early would fail the
# answerer, or make `gone` take an open dialog for a closed one; the answerers keep their own
# deadline, so each call may take up to a minute.
Atspi.set_timeout(60_000, 60_000)


def has_state(node, state):
    return node.get_state_set().contains(state)


def children(node):
    for index in range(node.get_child_count()):
        child = node.get_child_at_index(index)
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def gone(dialog):
    try:
        return not has_state(dialog, Atspi.StateType.SHOWING)
    except GLib.Error:
        return True  # the dialog's object no longer exists
