"""What the KDE scenarios read and do through Xwayland: commands, the windows shown, the keyboard,
KWin's published state of a window, the bar's program and another program's X11 window to work in."""
import os
import shutil
import subprocess
import tempfile

# The scenarios put tests/e2e on the path before they import this.
from desktops.common import WAIT, LineReader, wait_until


def run(*args, check=True):
    done = subprocess.run(args, capture_output=True, text=True, timeout=WAIT)
    if check and done.returncode != 0:
        raise AssertionError(f"{' '.join(args)} failed ({done.returncode}): {done.stderr.strip()}")
    return done.stdout


def visible(title_re):
    return run("xdotool", "search", "--onlyvisible", "--name", title_re, check=False).split()


def focused():
    return run("xdotool", "getwindowfocus", check=False).strip()


def active_window():
    """The window KWin names active on the root (_NET_ACTIVE_WINDOW), as a decimal id; "" for none."""
    out = run("xprop", "-root", "_NET_ACTIVE_WINDOW", check=False)
    words = out.split()
    try:
        return str(int(words[-1], 16)) if "#" in out else ""
    except ValueError:
        return ""


def kept_above(wid):
    """KWin's own keep-above state of the window, which it publishes in _NET_WM_STATE."""
    return "_NET_WM_STATE_ABOVE" in run("xprop", "-id", wid, "_NET_WM_STATE", check=False)


def give_keyboard_to(wid, what):
    run("xdotool", "windowactivate", "--sync", wid)
    wait_until(lambda: focused() == wid, f"the keyboard on {what}")


def hide_with_escape(wid, title_re):
    """Gives the bar the keyboard and presses Esc, which hides it."""
    give_keyboard_to(wid, "the bar")
    # Xwayland can keep an XTEST key down after the window it went to was unmapped (the Esc that
    # hid the bar before): released first, or the next press reads as a repeat.
    run("xdotool", "keyup", "Escape")
    run("xdotool", "key", "Escape")
    wait_until(lambda: not visible(title_re), "the bar to hide")


class Window:
    """Another program's X11 window, optionally moved to a place."""

    def __init__(self, xclient, title, place=None):
        self.process = subprocess.Popen([xclient, "window", title], stdout=subprocess.PIPE)
        self.wid = str(LineReader(self.process.stdout).wait_for(
            lambda line: int(line.split()[1], 16) if line.startswith("window ") else None,
            f"the window '{title}' to map"))
        self.title = title
        if place is not None:
            run("xdotool", "windowmove", "--sync", self.wid, str(place[0]), str(place[1]))

    def activate(self):
        give_keyboard_to(self.wid, f"'{self.title}'")

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT)


class BarProgram:
    """The bar run from a copy in a folder of its own, its output kept for a failure's report."""

    def __init__(self, exe, env):
        self.appdir = tempfile.mkdtemp(prefix="quillet-kde-")
        shutil.copy2(exe, self.appdir)
        self.exe = os.path.join(self.appdir, os.path.basename(exe))
        self.env = env
        self.log = open(os.path.join(self.appdir, "quillet.log"), "w")
        self.process = subprocess.Popen([self.exe], stdout=self.log, stderr=self.log, cwd=self.appdir, env=env)

    def start_again(self):
        """A second start, which wakes the running bar and ends."""
        subprocess.run([self.exe], cwd=self.appdir, env=self.env, timeout=WAIT, check=True)

    def output(self):
        self.log.flush()
        with open(self.log.name) as f:
            return f.read()

    def end(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=WAIT)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()
        shutil.rmtree(self.appdir, ignore_errors=True)
