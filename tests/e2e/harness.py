"""The end-to-end desktop: a private X server, window manager and session bus per test, the built
program copied into a temporary AppDir, and ways to drive and watch it from outside only.

Everything is observed the way a user or another program could: windows and their titles, the
input focus, the X selections, the targets handed to the browser and the file manager, and the
files in AppDir. Nothing reaches into the program.
"""

import contextlib
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

# Set by runner.py from the command line.
EXE = None
XCLIENT = None
FILE_MANAGER = None
SESSION_MANAGER = None
ARTEFACTS = None

SCREEN_W, SCREEN_H = 1280, 1024
# How long to wait for something the program is expected to do. Generous: the machine is shared and
# the program may run under sanitizers. A wait that ends early costs nothing.
WAIT = float(os.environ.get("QUILLET_E2E_WAIT", "30"))

BAR_TITLE_RE = r"^ Quillet "
SENTINEL = "quillet-e2e-nothing-selected"
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:")


def wait_until(predicate, what, timeout=None, interval=0.05):
    """Polls `predicate` until it returns something true, and returns that."""
    deadline = time.monotonic() + (WAIT if timeout is None else timeout)
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up waiting for {what}")
        time.sleep(interval)


def _die_with_parent():
    # PR_SET_PDEATHSIG: if the suite itself is killed (ctest time-out), nothing it started lingers.
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(1, signal.SIGKILL)


class Process:
    """A child process the suite owns; ended and reaped at teardown."""

    def __init__(self, args, env, name, log_path=None, stdin=subprocess.DEVNULL, stdout=None,
                 cwd=None, pass_fds=()):
        self.name = name
        self.args = args
        self.log_path = log_path
        self._log = open(log_path, "ab") if log_path else None
        if self._log:
            self._log.write(f"--- start {' '.join(args)}\n".encode())
            self._log.flush()
        self.popen = subprocess.Popen(
            args, env=env, cwd=cwd, stdin=stdin,
            stdout=stdout if stdout is not None else (self._log or subprocess.DEVNULL),
            stderr=self._log or subprocess.DEVNULL,
            pass_fds=pass_fds, preexec_fn=_die_with_parent)

    @property
    def pid(self):
        return self.popen.pid

    def alive(self):
        return self.popen.poll() is None

    def wait(self, timeout=None):
        return self.popen.wait(timeout=WAIT if timeout is None else timeout)

    def stop(self, sig=signal.SIGTERM, grace=10.0):
        """Sends `sig`, then SIGKILL after `grace` seconds; returns the exit status."""
        if self.alive():
            with contextlib.suppress(ProcessLookupError):
                self.popen.send_signal(sig)
            try:
                self.popen.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                self.popen.kill()
                self.popen.wait()
        if self._log and not self._log.closed:
            self._log.write(f"--- exit {self.popen.returncode}\n".encode())
            self._log.close()
        return self.popen.returncode


class LineReader:
    """Collects the output lines of a child on a thread, for waiting on them."""

    def __init__(self, stream):
        self.lines = []
        self._cond = threading.Condition()
        self._thread = threading.Thread(target=self._run, args=(stream,), daemon=True)
        self._thread.start()

    def _run(self, stream):
        for raw in stream:
            with self._cond:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))
                self._cond.notify_all()

    def wait_for(self, predicate, what, timeout=None):
        deadline = time.monotonic() + (WAIT if timeout is None else timeout)
        with self._cond:
            while True:
                for line in self.lines:
                    result = predicate(line)
                    if result:
                        return result
                left = deadline - time.monotonic()
                if left <= 0:
                    raise AssertionError(f"gave up waiting for {what}; got {self.lines!r}")
                self._cond.wait(left)

    def snapshot(self):
        with self._cond:
            return list(self.lines)


class OtherWindow:
    """A plain focusable window of another program, which logs the keys it receives."""

    def __init__(self, desktop, title):
        self.desktop = desktop
        self.title = title
        self.process = desktop.spawn([XCLIENT, "window", title], name="window " + title,
                                     stdout=subprocess.PIPE)
        self.output = LineReader(self.process.popen.stdout)
        self.wid = self.output.wait_for(
            lambda line: int(line.split()[1], 16) if line.startswith("window ") else None,
            f"the window '{title}' to map")

    def activate(self):
        self.desktop.xdotool("windowactivate", "--sync", str(self.wid))
        wait_until(lambda: self.desktop.focused_window() == self.wid,
                   f"the focus on the window '{self.title}'")

    def key_count(self):
        return sum(1 for line in self.output.snapshot() if line.startswith("key "))

    def keys_since(self, count):
        keys = [line for line in self.output.snapshot() if line.startswith("key ")]
        return [tuple(int(v) for v in line.split()[1:]) for line in keys[count:]]


class HotkeyHolder:
    """Another program holding Super+LETTER as its global hotkey, for as long as the test runs."""

    def __init__(self, desktop, letter):
        self.process = desktop.spawn([XCLIENT, "grab-key", letter], name="hotkey holder " + letter,
                                     stdout=subprocess.PIPE)
        self.output = LineReader(self.process.popen.stdout)
        self.output.wait_for(lambda line: line == "grabbed", f"another program to grab Super+{letter}")

    def key_count(self):
        return sum(1 for line in self.output.snapshot() if line.startswith("key "))


class SessionManager:
    """The session manager of the desktop (quillet_e2e_session_manager): the programs started
    afterwards register with it, and the test drives the session through it."""

    def __init__(self, desktop):
        self.process = desktop.spawn([SESSION_MANAGER], name="session manager", log="session-manager.log",
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.output = LineReader(self.process.popen.stdout)
        address = self.output.wait_for(
            lambda line: line.split("=", 1)[1] if line.startswith("SESSION_MANAGER=") else None,
            "the session manager's address")
        desktop.env["SESSION_MANAGER"] = address

    def send(self, command):
        self.process.popen.stdin.write((command + "\n").encode())
        self.process.popen.stdin.flush()

    def count(self, line):
        return self.output.snapshot().count(line)

    def wait_count(self, line, count, what):
        """Waits until `line` has been printed `count` times in all."""
        self.output.wait_for(lambda _: self.count(line) >= count, f"{what} ({line!r} {count} times)")


class Desktop:
    """One test's private desktop: Xvfb, openbox, a session bus, the browser and file manager
    stand-ins, and a temporary home. Every process it starts is ended by close()."""

    def __init__(self, root, file_manager=True):
        self.root = root
        self.processes = []
        self.clipboard_owner = None
        for sub in ("home", "home/.config", "home/.local/share", "home/.cache", "runtime", "bin",
                    "cwd", "logs"):
            os.makedirs(os.path.join(root, sub), exist_ok=True)
        os.chmod(self.path("runtime"), 0o700)
        self.browser_record = self.path("logs/xdg-open.jsonl")
        self.file_manager_record = self.path("logs/file-manager.jsonl")
        self._write_browser_stand_in()
        self.env = {
            "PATH": self.path("bin") + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.path("home"),
            "XDG_CONFIG_HOME": self.path("home/.config"),
            "XDG_DATA_HOME": self.path("home/.local/share"),
            "XDG_CACHE_HOME": self.path("home/.cache"),
            "XDG_RUNTIME_DIR": self.path("runtime"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TMPDIR": self.path("cwd"),
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                self.env[name] = os.environ[name]
        self._start_x()
        self._start_window_manager()
        self._start_bus()
        if file_manager:
            self.start_file_manager()

    # --- set-up ------------------------------------------------------------------------------

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def spawn(self, args, name, log=None, **kwargs):
        process = Process(args, self.env, name, log_path=self.path("logs", log) if log else None,
                          **kwargs)
        self.processes.append(process)
        return process

    def _write_browser_stand_in(self):
        # The browser: an xdg-open first on the PATH that records its arguments, one JSON list a line.
        script = self.path("bin", "xdg-open")
        with open(script, "w") as f:
            f.write(f"#!{sys.executable}\n"
                    "import json, sys\n"
                    f"with open({self.browser_record!r}, 'a', encoding='utf-8',"
                    " errors='surrogateescape') as f:\n"
                    "    f.write(json.dumps(sys.argv[1:]) + '\\n')\n")
        os.chmod(script, 0o755)

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        try:
            self.xvfb = self.spawn(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                 "-nolisten", "tcp", "-noreset"],
                name="Xvfb", log="xvfb.log", pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = None
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(read_fd, 16)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it named its display; see xvfb.log")
                number += chunk
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def _start_window_manager(self):
        self.spawn(["openbox", "--sm-disable", "--config-file", os.path.join(HERE, "openbox-rc.xml")],
                   name="openbox", log="openbox.log")
        wait_until(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                                   check=False),
                   "the window manager")

    def _start_bus(self):
        config = self.path("bus.conf")
        with open(config, "w") as f:
            # A session bus with no service activation: nothing else gets started behind our back.
            f.write('<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"'
                    ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                    "<busconfig><type>session</type>"
                    f"<listen>unix:path={self.path('runtime', 'bus')}</listen>"
                    '<policy context="default"><allow send_destination="*" eavesdrop="true"/>'
                    '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>\n')
        bus = self.spawn(["dbus-daemon", f"--config-file={config}", "--nofork", "--print-address=1"],
                         name="dbus-daemon", log="dbus.log", stdout=subprocess.PIPE)
        address = bus.popen.stdout.readline().decode().strip()
        if not address:
            raise RuntimeError("dbus-daemon gave no address; see dbus.log")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def start_accessibility(self):
        """The desktop's accessibility bus, as a screen reader needs it; programs started from now
        on take part in it."""
        self.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], name="at-spi bus",
                   log="at-spi.log")
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        wait_until(lambda: "org.a11y.Bus" in self.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.ListNames"], check=False), "the accessibility bus")

    def accessible_objects(self, program):
        """What a screen reader sees of `program`: [{"role", "name", "window"}]."""
        out = self.run(["/usr/bin/python3", os.path.join(HERE, "atspi_tree.py"), program], check=False)
        return [json.loads(line) for line in out.splitlines() if line.startswith("{")]

    def start_session_manager(self):
        """A session manager for the programs started from now on."""
        return SessionManager(self)

    def start_file_manager(self):
        recorder = self.spawn([FILE_MANAGER, self.file_manager_record], name="file manager",
                              log="file-manager.log", stdout=subprocess.PIPE)
        line = recorder.popen.stdout.readline().decode().strip()
        if line != "ready":
            raise RuntimeError("the file manager stand-in did not start; see file-manager.log")
        recorder.popen.stdout.close()

    def close(self):
        if self.clipboard_owner:
            self.clipboard_owner.stop()
        for process in reversed(self.processes):
            process.stop(grace=10.0)

    # --- tools ---------------------------------------------------------------------------------

    def run(self, args, check=True, input=None):
        done = subprocess.run(args, env=self.env, input=input, capture_output=True, timeout=WAIT)
        if check and done.returncode != 0:
            raise AssertionError(f"{' '.join(args)} failed ({done.returncode}): "
                                 f"{done.stderr.decode(errors='replace').strip()}")
        return done.stdout.decode(errors="replace")

    def xdotool(self, *args, check=True):
        return self.run(["xdotool", *args], check=check)

    def key(self, *keys):
        """Real key events (XTest) to whatever has the focus, as a user types them."""
        self.xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "25", "--", text)

    def sync(self, wid):
        """Returns once the client owning `wid` has handled every event sent to it before."""
        self.run([XCLIENT, "sync", hex(wid)])

    def wm_close(self, wid):
        """What the window manager's close button does."""
        self.run([XCLIENT, "close", hex(wid)])

    def screenshot(self, dest):
        self.run(["import", "-window", "root", dest], check=False)

    # --- windows -------------------------------------------------------------------------------

    def find_windows(self, name_re, visible=False):
        args = ["search"] + (["--onlyvisible"] if visible else []) + ["--name", name_re]
        out = self.xdotool(*args, check=False)
        return [int(line) for line in out.split()]

    def window_name(self, wid):
        out = self.run(["xprop", "-id", str(wid), "_NET_WM_NAME"], check=False)
        match = re.search(r'= "(.*)"$', out.strip())
        if not match:
            return None
        return re.sub(r'\\(.)', r'\1', match.group(1))

    def motif_hints(self, wid):
        """The window's _MOTIF_WM_HINTS as numbers (flags, functions, decorations, ...), or None."""
        out = self.run(["xprop", "-id", str(wid), "_MOTIF_WM_HINTS"], check=False)
        if "=" not in out:
            return None
        return [int(n, 0) for n in re.findall(r"0x[0-9a-fA-F]+|\d+", out.split("=", 1)[1])]

    def window_info(self, wid):
        """Map state, client area on screen (x, y, w, h) and frame extents (l, r, t, b)."""
        out = self.run(["xwininfo", "-id", str(wid)], check=False)
        fields = dict(re.findall(r"^\s*([^:\n]+):\s*(.*)$", out, re.M))
        if "Map State" not in fields:
            return None
        extents = self.run(["xprop", "-id", str(wid), "_NET_FRAME_EXTENTS"], check=False)
        numbers = re.findall(r"\d+", extents.split("=", 1)[1]) if "=" in extents else []
        return {
            "viewable": fields["Map State"] == "IsViewable",
            "x": int(fields["Absolute upper-left X"]),
            "y": int(fields["Absolute upper-left Y"]),
            "w": int(fields["Width"]),
            "h": int(fields["Height"]),
            "frame": tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0),
        }

    def viewable(self, wid):
        info = self.window_info(wid)
        return bool(info and info["viewable"])

    def focused_window(self):
        out = self.xdotool("getwindowfocus", check=False).strip()
        return int(out) if out.isdigit() else None

    def wait_dialog(self, title_re, what):
        """Waits for a visible window titled `title_re` and for the focus on it; returns every such
        window, the focused one first."""
        found = wait_until(lambda: self.find_windows(title_re, visible=True), what)
        wait_until(lambda: self.focused_window() == found[0], f"the focus on {what}")
        return found

    def hold_hotkey(self, letter):
        return HotkeyHolder(self, letter)

    def open_window(self, title="Notes"):
        window = OtherWindow(self, title)
        window.activate()
        return window

    # --- selections ----------------------------------------------------------------------------

    def set_clipboard(self, text):
        """Puts `text` on the CLIPBOARD, owned by a helper as long as the test runs; None empties it."""
        if self.clipboard_owner:
            self.clipboard_owner.stop()
            self.clipboard_owner = None
        if text is None:
            return
        owner = Process(["xclip", "-quiet", "-selection", "clipboard", "-i"], self.env,
                        "clipboard owner", stdin=subprocess.PIPE)
        owner.popen.stdin.write(text.encode())
        owner.popen.stdin.close()
        self.clipboard_owner = owner
        wait_until(lambda: self.read_selection("clipboard") == text, "the clipboard to hold the text")

    def read_selection(self, which):
        done = subprocess.run(["xclip", "-o", "-selection", which, "-t", "UTF8_STRING"],
                              env=self.env, capture_output=True, timeout=WAIT)
        return done.stdout.decode(errors="surrogateescape") if done.returncode == 0 else None

    def read_focused_text(self, wid):
        """The whole text of the line edit focused in `wid`, as a user sees it: selects it with
        End, Shift+Home (keys that type nothing) and reads the PRIMARY selection. An empty box
        selects nothing, so a placeholder of ours that stays on PRIMARY means empty. A program
        that replaces the text between the two keys (a timer) also leaves nothing selected, so
        "empty" is only believed when it is seen three times."""
        for _ in range(3):
            text = self._select_and_read(wid)
            if text != SENTINEL:
                return text
        return ""

    def _select_and_read(self, wid):
        placeholder = Process(["xclip", "-quiet", "-selection", "primary", "-i"], self.env,
                              "primary placeholder", stdin=subprocess.PIPE)
        try:
            placeholder.popen.stdin.write(SENTINEL.encode())
            placeholder.popen.stdin.close()
            wait_until(lambda: self.read_selection("primary") == SENTINEL, "our PRIMARY placeholder")
            self.key("End", "shift+Home")
            self.sync(wid)
            return self.read_selection("primary")
        finally:
            placeholder.stop(grace=2.0)

    # --- the stand-ins' records ----------------------------------------------------------------

    def opened(self):
        """Every xdg-open call so far, as lists of arguments."""
        return _read_jsonl(self.browser_record)

    def revealed(self):
        """Every FileManager1 call so far."""
        return _read_jsonl(self.file_manager_record)


def _read_jsonl(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return [json.loads(line) for line in f if line.strip()]


class Bar:
    """The program, run from its own AppDir on the desktop."""

    def __init__(self, desktop, appdir):
        self.desktop = desktop
        self.appdir = appdir
        self.exe = os.path.join(appdir, os.path.basename(EXE))
        self.process = None
        self._wid = None

    # --- life ----------------------------------------------------------------------------------

    def start(self, wait_shown=True):
        self._wid = None
        self.process = self.desktop.spawn([self.exe], name="quillet", log="quillet.log",
                                          cwd=self.desktop.path("cwd"))
        if wait_shown:
            self.wait_shown()
        return self

    def start_another(self):
        """A further start of the same program, as a user (or autostart) would do it."""
        return self.desktop.spawn([self.exe], name="quillet (again)", log="quillet-again.log",
                                  cwd=self.desktop.path("cwd"))

    def alive(self):
        return self.process is not None and self.process.alive()

    def wait_exit(self):
        try:
            return self.process.wait()
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end") from None

    def terminate(self):
        """SIGTERM, as the session's end delivers it; returns the exit status."""
        self.process.popen.send_signal(signal.SIGTERM)
        return self.wait_exit()

    # --- its window ----------------------------------------------------------------------------

    @property
    def wid(self):
        if self._wid is None:
            found = wait_until(lambda: self.desktop.find_windows(BAR_TITLE_RE), "the bar's window")
            if len(found) != 1:
                raise AssertionError(f"expected one bar window, found {len(found)}")
            self._wid = found[0]
        return self._wid

    def title(self):
        return self.desktop.window_name(self.wid)

    def shown(self):
        return self.desktop.viewable(self.wid)

    def wait_shown(self):
        wait_until(lambda: self.alive() and self.shown(), "the bar to show")

    def wait_hidden(self):
        wait_until(lambda: not self.shown(), "the bar to hide")

    def wait_focused(self):
        wait_until(lambda: self.desktop.focused_window() == self.wid, "the focus on the bar")

    def info(self):
        return self.desktop.window_info(self.wid)

    def text(self):
        """The search box text (the bar must have the focus)."""
        self.wait_focused()
        return self.desktop.read_focused_text(self.wid)

    # --- what a user does ----------------------------------------------------------------------

    def summon(self, hotkey="super+s"):
        self.desktop.key(hotkey)
        self.wait_shown()
        self.wait_focused()

    def search(self, text, shift=False):
        """Types `text` into the focused bar and presses Enter (Shift+Enter); returns the new
        browser targets once the bar has hidden."""
        before = len(self.desktop.opened())
        self.wait_focused()
        if text:
            self.desktop.type(text)
        self.desktop.key("shift+Return" if shift else "Return")
        opened = wait_until(lambda: self.desktop.opened()[before:] or None, "the browser to be asked")
        self.wait_hidden()
        return opened

    def open_menu_item(self, mnemonic):
        """F1 drops the engine menu down; the item's accelerator letter picks it."""
        self.wait_focused()
        self.desktop.key("F1")
        self.desktop.sync(self.wid)
        self.desktop.key(mnemonic)

    def choose_menu_entry(self, downs):
        """F1, then Down `downs` times and Enter: the keyboard way through the engine menu."""
        self.wait_focused()
        self.desktop.key("F1")
        self.desktop.sync(self.wid)
        self.desktop.key(*(["Down"] * downs), "Return")
        self.desktop.sync(self.wid)

    def answer_exit(self, confirm=True):
        """The menu's Exit, answered OK (Enter) or Cancel (Esc); returns the confirmation's window."""
        self.open_menu_item("x")
        box = self.desktop.wait_dialog("^Confirm Exit$", "the exit confirmation")[0]
        self.desktop.key("Return" if confirm else "Escape")
        return box

    def exit(self, confirm=True):
        """The menu's Exit, answered OK (Enter) or Cancel (Esc); waits for the program to end
        (returns its exit status) or for the confirmation to close."""
        box = self.answer_exit(confirm)
        if confirm:
            return self.wait_exit()
        wait_until(lambda: not self.desktop.viewable(box), "the confirmation to close")
        return None

    # --- its files -----------------------------------------------------------------------------

    def file(self, name):
        return os.path.join(self.appdir, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()


def google(query):
    """The Google address for an already encoded query."""
    return f"https://www.google.com/search?hl=en&lr=&ie=UTF-8&oe=UTF-8&q={query}&btnG=Google+Search"


def encode_query(text):
    """A query as it is put into an engine's address: bytes other than letters, digits and
    -._~/:@!$'()*,; become %XX."""
    kept = set(b"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~/:@!$'()*,;")
    return "".join(chr(b) if b in kept else f"%{b:02X}" for b in text.encode())


def parse_profile(data):
    """[(section, key, value)] in file order, as the program's profile files are read."""
    entries, section = [], None
    for line in data.decode("utf-8", errors="surrogateescape").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif "=" in line and section is not None:
            key, value = line.split("=", 1)
            entries.append((section, key.strip(), value.strip()))
    return entries


class E2ETestCase(unittest.TestCase):
    """Gives each test its own desktop and AppDir, and on failure leaves a screenshot, the program's
    output and the files it wrote in ARTEFACTS/<test id>/."""

    file_manager = True

    def setUp(self):
        shutil.rmtree(os.path.join(ARTEFACTS, self.id()), ignore_errors=True)
        self.root = tempfile.mkdtemp(prefix="quillet-e2e-")
        self.desktop = None
        self.addCleanup(self._finish)
        self.desktop = Desktop(self.root, file_manager=self.file_manager)

    def make_appdir(self, files=None, name="AppDir"):
        appdir = self.desktop.path(name)
        os.makedirs(appdir)
        shutil.copy2(EXE, appdir)
        readme = os.path.join(os.path.dirname(EXE), "readme.txt")
        if os.path.exists(readme):
            shutil.copy2(readme, appdir)
        for filename, content in (files or {}).items():
            with open(os.path.join(appdir, filename), "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)
        return appdir

    def start_bar(self, files=None, appdir=None, wait_shown=True):
        bar = Bar(self.desktop, appdir or self.make_appdir(files))
        return bar.start(wait_shown=wait_shown)

    def assert_spoken(self, window, role, name):
        """A screen reader finds a `role` named `name` in the top-level window titled `window`."""
        wait_until(lambda: any(o["window"] == window and o["role"] == role and o["name"] == name
                               for o in self.desktop.accessible_objects("Quillet")),
                   f"a {role} named {name!r} in {window!r}")

    @contextlib.contextmanager
    def case(self, label, **params):
        """One row of a table: a subtest whose failure leaves its own screenshot."""
        with self.subTest(label, **params):
            try:
                yield
            except Exception:
                self._capture(re.sub(r"[^\w.-]+", "_", label))
                raise

    def _artefact_dir(self):
        path = os.path.join(ARTEFACTS, self.id())
        os.makedirs(path, exist_ok=True)
        return path

    def _capture(self, label):
        if self.desktop and "DISPLAY" in self.desktop.env:
            self.desktop.screenshot(os.path.join(self._artefact_dir(), f"{label}.png"))

    def _failed(self):
        # unittest records each failure (of the test or of one of its subtests) as it happens.
        result = self._outcome.result
        return any(test is self or getattr(test, "test_case", None) is self
                   for test, _ in result.errors + result.failures)

    def _sanitizer_reports(self):
        """Reports of AddressSanitizer, LeakSanitizer or UBSan in the program's output."""
        reports = []
        logs = self.desktop.path("logs")
        for name in sorted(os.listdir(logs)):
            if name.startswith("quillet"):
                with open(os.path.join(logs, name), errors="replace") as f:
                    reports += [line.strip() for line in f if SANITIZER_REPORT.search(line)]
        return reports

    def _finish(self):
        failed = self._failed()
        reports = []
        try:
            if failed and self.desktop:
                self._capture("screenshot")
        finally:
            if self.desktop:
                self.desktop.close()
                reports = self._sanitizer_reports()
        if failed or reports:
            dest = self._artefact_dir()
            for name in os.listdir(self.root):
                src = os.path.join(self.root, name)
                if name in ("logs",) or name.startswith("AppDir"):
                    shutil.copytree(src, os.path.join(dest, name), dirs_exist_ok=True,
                                    ignore=shutil.ignore_patterns(os.path.basename(EXE)))
        shutil.rmtree(self.root, ignore_errors=True)
        if reports:
            raise AssertionError("the program's output holds sanitizer reports:\n" + "\n".join(reports))
