"""The command line shared by the drivers that run scenarios on an end-to-end desktop (run_e2e.py
here, tests/reliability/run_bar_tests.py): which desktop, the built programs, where failures leave
their traces, and the unittest names of the scenarios to run."""

import argparse
import os
import shutil
import sys
import unittest

E2E = os.path.dirname(os.path.abspath(__file__))
# The scenarios of both desktops, then those of one desktop alone.
SCENARIO_FOLDERS = ["scenarios", "x11", "win"]
for _i, _folder in enumerate([E2E] + [os.path.join(E2E, f) for f in SCENARIO_FOLDERS]):
    if _folder not in sys.path:
        sys.path.insert(_i, _folder)

from desktops import case, common, wine, x11  # noqa: E402

NEEDED = ["Xvfb", "openbox", "dbus-daemon", "xdotool", "xclip", "xprop", "xwininfo", "import"]
# Options each desktop needs: (option, what it names).
PROGRAMS = {
    "x11": [("exe", "the built quillet"), ("xclient", "quillet_e2e_xclient"),
            ("file_manager", "quillet_e2e_file_manager")],
    "wine": [("window", "quillet_e2e_win_window.exe"), ("probe", "quillet_e2e_win_probe.exe"),
             ("prefix", "the Wine prefix of the suite (made when missing)")],
}


def _path(value):
    return os.path.abspath(value) if value else None


def main(doc, add_arguments=None, configure=None):
    """Parses the command line (the common options, then what `add_arguments(parser)` adds), points
    the desktop drivers at the built programs, lets `configure(args)` set up the caller's own part,
    and runs the named tests. Returns the exit status."""
    parser = argparse.ArgumentParser(description=doc,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--desktop", choices=["x11", "wine"], default="x11",
                        help="the desktop the shared scenarios run on")
    parser.add_argument("--exe", help="the built program (quillet, or quillet.exe for wine); under "
                                      "wine, without it only the desktop's own checks run")
    parser.add_argument("--xclient", help="quillet_e2e_xclient (x11)")
    parser.add_argument("--file-manager", help="quillet_e2e_file_manager (x11)")
    parser.add_argument("--session-manager", help="quillet_e2e_session_manager (x11)")
    parser.add_argument("--window", help="quillet_e2e_win_window.exe (wine)")
    parser.add_argument("--probe", help="quillet_e2e_win_probe.exe (wine)")
    parser.add_argument("--prefix", help="the Wine prefix of the suite (wine)")
    if add_arguments:
        add_arguments(parser)
    parser.add_argument("--artefacts", required=True, help="where failing tests leave their traces")
    parser.add_argument("names", nargs="+", help="modules, classes or tests to run")
    args = parser.parse_args()

    absent = [f"--{name.replace('_', '-')} ({what})" for name, what in PROGRAMS[args.desktop]
              if not getattr(args, name)]
    if absent:
        parser.error(f"the {args.desktop} desktop needs " + ", ".join(absent))
    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if args.desktop == "wine" and (wine.WINE is None or wine.WINESERVER is None):
        missing.append("wine")
    if missing:
        print("missing tools: " + ", ".join(missing) + " (make deps installs them)", file=sys.stderr)
        return 1
    for path in (args.exe, args.xclient, args.file_manager, args.session_manager, args.window, args.probe):
        if path and not os.path.isfile(path):
            print(f"no program at {path}", file=sys.stderr)
            return 1
    if configure:
        configure(args)
    case.DESKTOP = args.desktop
    if args.desktop == "x11":
        x11.EXE = _path(args.exe)
    else:
        wine.EXE = _path(args.exe)
    x11.XCLIENT = _path(args.xclient)
    x11.FILE_MANAGER = _path(args.file_manager)
    x11.SESSION_MANAGER = _path(args.session_manager)
    wine.WINDOW = _path(args.window)
    wine.PROBE = _path(args.probe)
    wine.PREFIX = _path(args.prefix)
    common.ARTEFACTS = os.path.abspath(args.artefacts)
    os.makedirs(common.ARTEFACTS, exist_ok=True)

    suite = unittest.defaultTestLoader.loadTestsFromNames(args.names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        print(f"artefacts of the failing tests: {common.ARTEFACTS}", file=sys.stderr)
    return 0 if result.wasSuccessful() else 1
