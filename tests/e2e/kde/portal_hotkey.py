#!/usr/bin/env python3
"""On a real KDE Plasma Wayland desktop (wayland-session.sh runs this inside one): the bar
binds its hotkey through the desktop portal, and the shortcut fired through kglobalaccel brings
the bar up with the keyboard.

    wayland-session.sh python3 portal_hotkey.py QUILLET_EXECUTABLE

Linux's alone, and not a scenario of the X11 desktop either: it needs a compositor, kglobalaccel
and the desktop portal of a real Plasma session (no Xvfb, no openbox), and Windows registers a
hotkey with the system alone, which the shared scenarios drive.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

from desktops.common import BAR_TITLE_RE as TITLE, WAIT, wait_until  # noqa: E402


def run(*args, check=True):
    done = subprocess.run(args, capture_output=True, text=True, timeout=WAIT)
    if check and done.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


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


def bar_windows(visible=False):
    args = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--name", TITLE]
    return run(*args, check=False).split()


def focused():
    return run("xdotool", "getwindowfocus", check=False).strip()


def main():
    exe = sys.argv[1]
    appdir = tempfile.mkdtemp(prefix="quillet-kde-")
    shutil.copy2(exe, appdir)
    log = open(os.path.join(appdir, "quillet.log"), "w")
    started = time.monotonic()
    bar = subprocess.Popen([os.path.join(appdir, os.path.basename(exe))], stdout=log, stderr=log, cwd=appdir)
    try:
        wid = wait_until(lambda: bar_windows(visible=True), "the bar's window")[0]
        shown = time.monotonic() - started
        component = wait_until(component_with_summon, "a kglobalaccel component with the bar's 'summon'")
        bound = time.monotonic() - started
        title = wait_until(lambda: (lambda t: t if "Meta+S" in t else None)(
            run("xdotool", "getwindowname", wid, check=False).strip()), "the granted trigger in the caption")
        print(f"bar shown after {shown:.2f} s; 'summon' bound in {component} after {bound:.2f} s; caption '{title}'")

        wait_until(lambda: focused() == wid, "the keyboard on the bar at its start")
        run("xdotool", "key", "--window", wid, "Escape")
        wait_until(lambda: not bar_windows(visible=True), "the bar to hide")

        fired = time.monotonic()
        run("dbus-send", "--session", "--print-reply", "--dest=org.kde.kglobalaccel", component,
            "org.kde.kglobalaccel.Component.invokeShortcut", "string:summon")
        wait_until(lambda: bar_windows(visible=True), "the bar to come up on the shortcut")
        wait_until(lambda: focused() == wid, "the keyboard on the bar after the shortcut")
        print(f"shortcut to a focused bar: {time.monotonic() - fired:.2f} s")
        print("ok")
        return 0
    except AssertionError as failure:
        print(f"FAILED: {failure}")
        log.flush()
        with open(os.path.join(appdir, "quillet.log")) as f:
            print("the bar's output:\n" + f.read())
        return 1
    finally:
        bar.terminate()
        try:
            bar.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            bar.kill()
        shutil.rmtree(appdir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
