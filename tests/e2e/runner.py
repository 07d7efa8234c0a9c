"""The command line shared by the drivers that run scenarios on the end-to-end desktop (run_e2e.py
here, tests/reliability/run_bar_tests.py): the built programs, where failures leave their traces,
and the unittest names of the scenarios to run."""

import argparse
import os
import shutil
import sys
import unittest

import harness

NEEDED = ["Xvfb", "openbox", "dbus-daemon", "xdotool", "xclip", "xprop", "xwininfo", "import"]


def main(doc, add_arguments=None, configure=None):
    """Parses the command line (the common options, then what `add_arguments(parser)` adds), points
    the harness at the built programs, lets `configure(args)` set up the driver's own part, and runs
    the named tests. Returns the exit status."""
    parser = argparse.ArgumentParser(description=doc,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True, help="the built quillet executable")
    parser.add_argument("--xclient", required=True, help="quillet_e2e_xclient")
    parser.add_argument("--file-manager", required=True, help="quillet_e2e_file_manager")
    parser.add_argument("--session-manager", help="quillet_e2e_session_manager")
    if add_arguments:
        add_arguments(parser)
    parser.add_argument("--artefacts", required=True, help="where failing tests leave their traces")
    parser.add_argument("names", nargs="+", help="modules, classes or tests to run")
    args = parser.parse_args()

    missing = [tool for tool in NEEDED if shutil.which(tool) is None]
    if missing:
        print("missing tools: " + ", ".join(missing) + " (make deps installs them)", file=sys.stderr)
        return 1
    if configure:
        configure(args)
    harness.EXE = os.path.abspath(args.exe)
    harness.XCLIENT = os.path.abspath(args.xclient)
    harness.FILE_MANAGER = os.path.abspath(args.file_manager)
    harness.SESSION_MANAGER = os.path.abspath(args.session_manager) if args.session_manager else None
    harness.ARTEFACTS = os.path.abspath(args.artefacts)
    os.makedirs(harness.ARTEFACTS, exist_ok=True)

    suite = unittest.defaultTestLoader.loadTestsFromNames(args.names)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        print(f"artefacts of the failing tests: {harness.ARTEFACTS}", file=sys.stderr)
    return 0 if result.wasSuccessful() else 1
