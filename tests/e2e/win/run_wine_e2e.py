#!/usr/bin/env python3
"""Runs end-to-end scenarios of quillet.exe under Wine.

    run_wine_e2e.py [--exe build/win-cross/bin/quillet.exe] --window ... --probe ... \\
        --prefix build/win-cross/wine/e2e-prefix --artefacts DIR NAME...

NAME is a module (test_win_search), a class or one test, as unittest names them. Without --exe
the scenarios of the bar are skipped and only the test desktop's own checks run.
"""
import argparse
import os
import shutil
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(1, os.path.dirname(HERE))

import harness  # noqa: E402
import wine_harness  # noqa: E402

NEEDED = ["Xvfb", "openbox", "dbus-daemon", "xdotool", "xprop", "xwininfo", "import"]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", help="the built quillet.exe")
    parser.add_argument("--window", required=True, help="quillet_e2e_win_window.exe")
    parser.add_argument("--probe", required=True, help="quillet_e2e_win_probe.exe")
    parser.add_argument("--prefix", required=True, help="the Wine prefix of the suite (made when missing)")
    parser.add_argument("--artefacts", required=True, help="where failing tests leave their traces")
    parser.add_argument("names", nargs="+", help="modules, classes or tests to run")
    args = parser.parse_args()

    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if wine_harness.WINE is None or wine_harness.WINESERVER is None:
        missing.append("wine")
    if missing:
        print("missing tools: " + ", ".join(missing) + " (make deps installs them)", file=sys.stderr)
        return 1
    for path in (args.window, args.probe) + ((args.exe,) if args.exe else ()):
        if not os.path.isfile(path):
            print(f"no program at {path}", file=sys.stderr)
            return 1
    wine_harness.EXE = os.path.abspath(args.exe) if args.exe else None
    wine_harness.WINDOW = os.path.abspath(args.window)
    wine_harness.PROBE = os.path.abspath(args.probe)
    wine_harness.PREFIX = os.path.abspath(args.prefix)
    # The shared harness leaves the program itself out of the artefacts.
    harness.EXE = wine_harness.EXE or wine_harness.WINDOW
    harness.ARTEFACTS = os.path.abspath(args.artefacts)
    os.makedirs(harness.ARTEFACTS, exist_ok=True)

    suite = unittest.defaultTestLoader.loadTestsFromNames(args.names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        print(f"artefacts of the failing tests: {harness.ARTEFACTS}", file=sys.stderr)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
