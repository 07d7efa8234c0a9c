#!/usr/bin/env python3
"""Runs the bar's reliability scenarios: the built program on a private desktop (the end-to-end
harness of tests/e2e, used as it is), fed hostile files, hostile peers and a hostile clipboard.

    run_bar_tests.py --exe build/dev/bin/quillet --xclient ... --file-manager ... \
        --peer .../quillet_activation_peer --artefacts DIR NAME...

NAME is a module (test_hostile_peers), a class or one test, as unittest names them. The figures
the scenarios observe (start-up times, connections refused, ...) are printed as "figure:" lines.
"""
import ctypes
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(1, os.path.join(HERE, "..", "e2e"))

import bar_figures  # noqa: E402
import runner  # noqa: E402


def private_mounts():
    """Moves this run into a mount namespace of its own, so that what its tests mount is seen by
    nobody else and goes away with it. Returns why it could not, or None."""
    libc = ctypes.CDLL(None, use_errno=True)
    CLONE_NEWNS, MS_REC, MS_PRIVATE = 0x00020000, 0x4000, 0x40000
    if libc.unshare(CLONE_NEWNS) != 0:
        return os.strerror(ctypes.get_errno())
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        return os.strerror(ctypes.get_errno())
    return None


def add_arguments(parser):
    parser.add_argument("--peer", required=True, help="quillet_activation_peer")
    parser.add_argument("--private-mounts", action="store_true",
                        help="run in a mount namespace of its own (needs root), for tests that mount")


def configure(args):
    if args.private_mounts:
        why = private_mounts()
        if why:
            print(f"no mount namespace of our own ({why}): the tests that mount will skip", file=sys.stderr)
        bar_figures.PRIVATE_MOUNTS = why is None
    bar_figures.PEER = os.path.abspath(args.peer)


if __name__ == "__main__":
    sys.exit(runner.main(__doc__, add_arguments, configure))
