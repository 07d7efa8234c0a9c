#!/usr/bin/python3
"""Prints what a screen reader sees of one program over AT-SPI: one JSON object a line, with the
role, the name and the top-level window of every accessible object, as the desktop's accessibility
bus has them. Runs with Debian's python3 (python3-gi, gir1.2-atspi-2.0).

    atspi_tree.py PROGRAM
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def walk(node, window, depth):
    if node is None or depth > 40:
        return
    name = node.get_name() or ""
    if depth == 1:
        window = name
    print(json.dumps({"role": node.get_role_name(), "name": name, "window": window}), flush=True)
    for i in range(node.get_child_count()):
        walk(node.get_child_at_index(i), window, depth + 1)


def main():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_name() == sys.argv[1]:
            walk(app, "", 0)
            return 0
    print(f"no program named {sys.argv[1]} on the accessibility bus", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
