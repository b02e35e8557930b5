#!/usr/bin/env python3
"""Presses a button of a running program over the accessibility bus, as an
automation tool or a screen reader started at that moment would: a new
connection, the program looked up by its process id, the button by its
name, its first action done. Prints one line of JSON: the seconds (on the
monotonic clock) when the lookup began, when the button was found and when
the press was answered, or the error."""

import json
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find(accessible, name, depth=0):
    if accessible is None or depth > 32:
        return None
    try:
        if accessible.get_name() == name and accessible.get_action_iface() is not None:
            return accessible
        count = accessible.get_child_count()
    except gi.repository.GLib.Error:
        return None
    for index in range(count):
        found = find(accessible.get_child_at_index(index), name, depth + 1)
        if found is not None:
            return found
    return None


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
                    button = find(application, name)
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
