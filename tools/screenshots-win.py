#!/usr/bin/env python3
"""Makes the README's pictures of quillet.exe under Wine, with Wine's own fonts: the bar with a
query typed in, its open engine menu, Options and About. The program runs from a temporary folder
with the example engines.ini on the Wine end-to-end suite's private desktop (Xvfb, openbox).

    screenshots-win.py --exe quillet.exe --window quillet_e2e_win_window.exe \\
        --probe quillet_e2e_win_probe.exe --prefix PREFIX OUTPUT-FOLDER
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from desktops import wine  # noqa: E402
from desktops.wine import Bar, Desktop, wait_until  # noqa: E402

QUERY = "release notes"
MARGIN = 12


def shoot(desktop, dest, windows):
    """The part of the screen around the given windows (probe descriptions), with a margin."""
    left = min(w["rect"][0] for w in windows) - MARGIN
    top = min(w["rect"][1] for w in windows) - MARGIN
    right = max(w["rect"][0] + w["rect"][2] for w in windows) + MARGIN
    bottom = max(w["rect"][1] + w["rect"][3] for w in windows) + MARGIN
    left, top = max(left, 0), max(top, 0)
    time.sleep(1)  # the last paint reaches the screen
    subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
                    dest], env=desktop.env, check=True)
    print(dest)


def dialog(desktop, bar, mnemonic, caption, dest):
    bar.click_caption()
    bar.open_menu_item(mnemonic)
    found = desktop.wait_window(f"^{caption}$", f"the {caption} dialog")
    desktop.wait_foreground(found["hwnd"], f"the {caption} dialog")
    shoot(desktop, dest, [found])
    desktop.key("Escape")
    wait_until(lambda: not desktop.windows(f"^{caption}$", visible=True), f"{caption} to close")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for option in ("--exe", "--window", "--probe", "--prefix"):
        parser.add_argument(option, required=True)
    parser.add_argument("out")
    args = parser.parse_args()
    wine.EXE = os.path.abspath(args.exe)
    wine.WINDOW = os.path.abspath(args.window)
    wine.PROBE = os.path.abspath(args.probe)
    wine.PREFIX = os.path.abspath(args.prefix)
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)

    root = tempfile.mkdtemp(prefix="quillet-shots-")
    desktop = None
    try:
        desktop = Desktop(root)
        appdir = desktop.path("AppDir")
        os.makedirs(appdir)
        shutil.copy2(args.exe, appdir)
        for name in ("readme.txt", "engines.ini"):
            shutil.copy2(os.path.join(ROOT, "app", name), appdir)
        bar = Bar(desktop, appdir).start()
        bar.take_keyboard()
        desktop.type(QUERY)
        wait_until(lambda: bar.text() == QUERY, "the typed query in the box")
        shoot(desktop, os.path.join(out, "win-bar.png"), [bar.window()])

        bar.wait_focused()
        desktop.key("F1")
        menu = wait_until(lambda: [w for w in desktop.probe()["windows"] if w["class"] == "#32768" and w["visible"]],
                          "the engine menu")
        shoot(desktop, os.path.join(out, "win-engine-menu.png"), [bar.window()] + menu)
        desktop.key("Escape")
        wait_until(lambda: not [w for w in desktop.probe()["windows"] if w["class"] == "#32768" and w["visible"]],
                   "the engine menu to close")

        dialog(desktop, bar, "o", "Options", os.path.join(out, "win-options.png"))
        dialog(desktop, bar, "a", "About", os.path.join(out, "win-about.png"))
        return 0
    finally:
        if desktop:
            desktop.close()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
