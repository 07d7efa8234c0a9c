#!/usr/bin/env python3
"""On a real KDE Plasma Wayland desktop with two 1280 x 800 outputs side by side (wayland-session.sh
runs this inside one, with KDE_SESSION_EXTRA="--output-count 2"): the bar's X11 window comes up on
the monitor of the X11 window that had the keyboard, stays where the user moved it on that monitor,
and opens Options on its own monitor.

    KDE_SESSION_EXTRA="--output-count 2" wayland-session.sh python3 two_monitors.py QUILLET XCLIENT

Not a scenario of the X11 desktop: Xvfb makes one monitor only (its RandR takes no monitors of
xrandr --setmonitor, and its Xinerama heads all start at 0,0); Xwayland under KWin lists both.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from desktops.common import BAR_TITLE_RE as TITLE, wait_until  # noqa: E402
from kde.x11_windows import BarProgram, Window, give_keyboard_to, hide_with_escape, run, visible  # noqa: E402

OUTPUT_W, OUTPUT_H = 1280, 800
LEFT, RIGHT = 0, OUTPUT_W
OPTIONS_OFFSET = (787, 260)


def frame(wid):
    """The window's frame on the screen (left, top, width, height), as the window manager draws it."""
    out = run("xwininfo", "-id", wid, check=False)
    fields = dict(re.findall(r"^\s*([^:\n]+):\s*(.*)$", out, re.M))
    extents = run("xprop", "-id", wid, "_NET_FRAME_EXTENTS", check=False)
    numbers = [int(n) for n in re.findall(r"\d+", extents.split("=", 1)[1])] if "=" in extents else []
    left, right, top, bottom = numbers if len(numbers) == 4 else (0, 0, 0, 0)
    return (int(fields["Absolute upper-left X"]) - left, int(fields["Absolute upper-left Y"]) - top,
            int(fields["Width"]) + left + right, int(fields["Height"]) + top + bottom)


def root_size():
    out = run("xwininfo", "-root", check=False)
    fields = dict(re.findall(r"^\s*([^:\n]+):\s*(.*)$", out, re.M))
    return int(fields.get("Width", 0)), int(fields.get("Height", 0))


def wait_frame_at(wid, expected, what):
    """Waits for the window's frame corner at `expected` (the window manager may frame it a moment
    after it maps); fails saying where it is."""
    try:
        return wait_until(lambda: (lambda f: f if f[:2] == expected else None)(frame(wid)), what, timeout=5)
    except AssertionError:
        raise AssertionError(f"{what}: the frame is at {frame(wid)[:2]}, not at {expected}") from None


def centred_on(output_left, rect):
    return (output_left + (OUTPUT_W - rect[2]) // 2, (OUTPUT_H - rect[3]) // 2)


def main():
    exe, xclient = sys.argv[1], sys.argv[2]
    # Xwayland learns of the second output a moment after the session starts.
    try:
        wait_until(lambda: root_size() == (2 * OUTPUT_W, OUTPUT_H), "two outputs", timeout=10)
    except AssertionError:
        print(f"FAILED: the session has no two {OUTPUT_W} x {OUTPUT_H} outputs side by side: Xwayland's "
              f"screen is {root_size()} (kwin_wayland started without KDE_SESSION_EXTRA=--output-count 2?)")
        return 1
    bar = BarProgram(exe, dict(os.environ, QT_QPA_PLATFORM="xcb"))
    windows = []
    try:
        wid = wait_until(lambda: visible(TITLE), "the bar's window")[0]
        windows = [Window(xclient, "Left notes", (LEFT + 200, 200)), Window(xclient, "Right notes", (RIGHT + 200, 200))]
        left, right = windows

        def second_start_over(window):
            # Whether KWin hands the bar the keyboard here is not this scenario's question.
            hide_with_escape(wid, TITLE)
            window.activate()
            bar.start_again()
            wait_until(lambda: visible(TITLE), f"the bar to come up over '{window.title}'")
            return frame(wid)

        for window, output in ((right, RIGHT), (left, LEFT), (right, RIGHT)):
            place = second_start_over(window)
            wait_frame_at(wid, centred_on(output, place), f"the bar summoned over '{window.title}'")
        print("the bar comes up centred on the monitor of the window that had the keyboard")

        # Moved by the user on the right monitor: it stays there at the next summon.
        moved_to = (RIGHT + 100, 500)
        run("xdotool", "windowmove", "--sync", wid, str(moved_to[0]), str(moved_to[1]))
        before = frame(wid)
        second_start_over(right)
        wait_frame_at(wid, before[:2], "the bar moved on the right monitor, summoned again")
        print("a bar moved on the monitor being worked on stays where it was put")

        give_keyboard_to(wid, "the bar")
        run("xdotool", "key", "F1")
        run("xdotool", "key", "o")
        options = wait_until(lambda: visible("^Options$"), "the Options dialog")[0]
        wait_frame_at(options, (RIGHT + OPTIONS_OFFSET[0], OPTIONS_OFFSET[1]),
                      "Options at its offset from the bar's monitor")
        print("Options opens on the bar's monitor")
        print("ok")
        return 0
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        print("the bar's output:\n" + bar.output())
        return 1
    finally:
        for window in windows:
            window.close()
        bar.end()


if __name__ == "__main__":
    sys.exit(main())
