#!/usr/bin/env python3
"""On a real KDE Plasma Wayland desktop (wayland-session.sh runs this inside one): the bar, started
as a user starts it (no platform chosen, Qt's Wayland plugin installed), is an X11 window; it binds
its hotkey through the desktop portal, and the shortcut fired through kglobalaccel, like a second
start, brings it up kept above and with the keyboard, also away from another X11 program that had it.

    wayland-session.sh python3 portal_hotkey.py QUILLET_EXECUTABLE XCLIENT

Linux's alone, and not a scenario of the X11 desktop either: it needs a compositor, kglobalaccel
and the desktop portal of a real Plasma session (no Xvfb, no openbox), and Windows registers a
hotkey with the system alone, which the shared scenarios drive.
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from desktops.common import BAR_TITLE_RE as TITLE, wait_until  # noqa: E402
from kde.x11_windows import (BarProgram, Window, active_window, focused, hide_with_escape, kept_above,  # noqa: E402
                             run, visible)


def components():
    out = run("dbus-send", "--session", "--print-reply", "--dest=org.kde.kglobalaccel", "/kglobalaccel",
              "org.kde.KGlobalAccel.allComponents")
    return [line.split('"')[1] for line in out.splitlines() if "object path" in line]


def component_with_summon():
    for path in components():
        names = run("dbus-send", "--session", "--print-reply", "--dest=org.kde.kglobalaccel", path,
                    "org.kde.kglobalaccel.Component.shortcutNames", check=False)
        if '"summon"' in names:
            return path
    return None


def fire_shortcut(component):
    # Blocking (--print-reply): a fire-and-forget call can be lost.
    run("dbus-send", "--session", "--print-reply", "--dest=org.kde.kglobalaccel", component,
        "org.kde.kglobalaccel.Component.invokeShortcut", "string:summon")


def main():
    exe, xclient = sys.argv[1], sys.argv[2]
    if not os.path.isfile("/usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqwayland-generic.so"):
        print("FAILED: Qt's Wayland plugin (qt6-wayland) is not installed: this desktop is not the one users have")
        return 1
    # As a user starts it: the bar itself chooses its window's kind.
    env = {k: v for k, v in os.environ.items() if k != "QT_QPA_PLATFORM"}

    started = time.monotonic()
    bar = BarProgram(exe, env)
    other = None
    try:
        wid = wait_until(lambda: visible(TITLE), "the bar's window")[0]
        shown = time.monotonic() - started
        component = wait_until(component_with_summon, "a kglobalaccel component with the bar's 'summon'")
        bound = time.monotonic() - started
        title = wait_until(lambda: (lambda t: t if "Meta+S" in t else None)(
            run("xdotool", "getwindowname", wid, check=False).strip()), "the granted trigger in the caption")
        print(f"bar shown after {shown:.2f} s; 'summon' bound in {component} after {bound:.2f} s; caption '{title}'")

        wait_until(lambda: focused() == wid, "the keyboard on the bar at its start")
        hide_with_escape(wid, TITLE)

        fired = time.monotonic()
        fire_shortcut(component)
        wait_until(lambda: visible(TITLE), "the bar to come up on the shortcut")
        wait_until(lambda: focused() == wid, "the keyboard on the bar after the shortcut")
        print(f"shortcut to a focused bar: {time.monotonic() - fired:.2f} s")

        def up_above_with_the_keyboard(how):
            wait_until(lambda: visible(TITLE), f"the bar to come up {how}")
            wait_until(lambda: focused() == wid, f"the keyboard on the bar {how}, away from '{other.title}'")
            wait_until(lambda: active_window() == wid, f"KWin naming the bar active {how}")
            wait_until(lambda: kept_above(wid), f"KWin keeping the bar above {how}")

        # Another program has the keyboard: the shortcut, then a second start, take it from there.
        hide_with_escape(wid, TITLE)
        other = Window(xclient, "Other notes", (100, 100))
        other.activate()
        fire_shortcut(component)
        up_above_with_the_keyboard("on the shortcut")
        print("the shortcut brings the bar up kept above, with the keyboard, over another program")

        hide_with_escape(wid, TITLE)
        other.activate()
        bar.start_again()
        up_above_with_the_keyboard("on a second start")
        print("a second start brings the bar up kept above, with the keyboard, over another program")
        print("ok")
        return 0
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        print("the bar's output:\n" + bar.output())
        return 1
    finally:
        if other is not None:
            other.close()
        bar.end()


if __name__ == "__main__":
    sys.exit(main())
