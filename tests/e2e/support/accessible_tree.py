# Walking the accessibility tree of the desktop, shared by the scripts that answer GTK dialogs.

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# A busy machine answers accessibility calls slowly. A call that gave up early would fail the
# answerer, or make `gone` take an open dialog for a closed one; the answerers keep their own
# deadline, so each call may take up to a minute.
Atspi.set_timeout(60_000, 60_000)


# A dialog's nodes come and go while it is built or closed: a node gone while it is walked has no
# state and no children, and the answerers look again.
def has_state(node, state):
    try:
        return node.get_state_set().contains(state)
    except GLib.Error:
        return False


def children(node):
    try:
        count = node.get_child_count()
    except GLib.Error:
        return
    for index in range(count):
        try:
            child = node.get_child_at_index(index)
        except GLib.Error:
            continue
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def gone(dialog):
    return not has_state(dialog, Atspi.StateType.SHOWING)
