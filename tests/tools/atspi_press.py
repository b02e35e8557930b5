#!/usr/bin/env python3
"""Presses a button of a running program over the accessibility bus, as an
automation tool or a screen reader started at that moment would: a new
connection, the program looked up by its process id, its whole window read,
the button found by its name and its first action done. Prints one line of JSON: the seconds (on the
monotonic clock) when the lookup began, when the button was found and when
the press was answered, or the error."""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(accessible, found, depth=0):
    """Every accessible under `accessible`, as a screen reader reads a
    window it meets: name, role, states and children of each."""
    if accessible is None or depth > 32:
        return
    try:
        accessible.get_name()
        accessible.get_role()
        accessible.get_state_set()
        count = accessible.get_child_count()
    except gi.repository.GLib.Error:
        return
    found.append(accessible)
    for index in range(count):
        walk(accessible.get_child_at_index(index), found, depth + 1)


def find(application, name):
    nodes = []
    walk(application, nodes)
    for node in nodes:
        try:
            if node.get_name() == name and node.get_action_iface() is not None:
                return node, len(nodes)
        except gi.repository.GLib.Error:
            pass
    return None, len(nodes)


def main():
    if len(sys.argv) != 4:
        print("usage: atspi_press.py PID NAME TIMEOUT_SECONDS", file=sys.stderr)
        return 2
    pid, name, limit = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    result = {"begun": time.monotonic()}
    deadline = result["begun"] + limit
    button = None
    try:
        while button is None and time.monotonic() < deadline:
            desktop = Atspi.get_desktop(0)
            for index in range(desktop.get_child_count()):
                application = desktop.get_child_at_index(index)
                if application is not None and application.get_process_id() == pid:
                    button, result["nodes"] = find(application, name)
                    break
            if button is None:
                time.sleep(0.05)
        if button is None:
            result["error"] = "not found"
        else:
            result["found"] = time.monotonic()
            button.get_action_iface().do_action(0)
            result["pressed"] = time.monotonic()
    except gi.repository.GLib.Error as error:
        result["error"] = str(error)
    print(json.dumps(result), flush=True)
    return 0 if "pressed" in result else 1


if __name__ == "__main__":
    sys.exit(main())
