"""What the bar's reliability scenarios share: their figures and the timed start."""

import time

from desktops.x11 import Bar

# Set by run_bar_tests.py: the helper that sends a genuine activation packet.
PEER = None
# Set by run_bar_tests.py when the run has a mount namespace of its own.
PRIVATE_MOUNTS = False


def figure(text):
    """A measured figure, reported rather than asserted (the machine is shared and noisy)."""
    print(f"figure: {text}", flush=True)


def timed_start(test, appdir, label):
    """Starts the bar from `appdir` and reports how long it took to show (the harness's generous
    wait is the only limit)."""
    started = time.monotonic()
    bar = Bar(test.desktop, appdir).start()
    figure(f"start-up with {label}: {time.monotonic() - started:.2f} s to the bar shown")
    return bar
