"""The X11 desktop: a private X server, window manager and session bus per test, the built
program copied into a temporary AppDir, and ways to drive and watch it from outside only.

Everything is observed the way a user or another program could: windows and their titles, the
input focus, the X selections, the targets handed to the browser and the file manager, and the
files in AppDir. Nothing reaches into the program.
"""

import ctypes
import json
import os
import re
import signal
import subprocess
import sys
import time
import unittest
from urllib.parse import unquote, urlparse

from . import user
from .case import SANITIZER_REPORT, UserTestCase  # noqa: F401
from .common import (BAR_TITLE_RE, WAIT, LineReader, Process, encode_query, google,  # noqa: F401
                     parse_profile, read_jsonl, wait_until)

KIND = "x11"
E2E = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Set by the runner from the command line.
EXE = None
EXE_NAME = "quillet"
XCLIENT = None
FILE_MANAGER = None
SESSION_MANAGER = None

SCREEN_W, SCREEN_H = 1280, 1024
SENTINEL = "quillet-e2e-nothing-selected"


class OtherWindow(user.OtherProgram):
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


class Dialog(user.Dialog):
    """A top-level X window of the bar's."""

    def __init__(self, desktop, wid, caption):
        self.desktop = desktop
        self.wid = wid
        self.caption = caption

    def at(self, position):
        # openbox frames a dialog; the corner is the frame's, or the client's where it draws none.
        info = self.desktop.window_info(self.wid)
        left, _, top, _ = info["frame"]
        return position in ((info["x"] - left, info["y"] - top), (info["x"], info["y"]))

    def client_size(self):
        info = self.desktop.window_info(self.wid)
        return info["w"], info["h"]

    def sync(self):
        self.desktop.sync(self.wid)

    def wait_label(self, text):
        wait_until(lambda: any(o["window"] == self.caption and o["role"] == "label" and o["name"] == text
                               for o in self.desktop.accessible_objects("Quillet")),
                   f"a label {text!r} in {self.caption!r}")

    def wait_closed(self):
        wait_until(lambda: not self.desktop.viewable(self.wid), f"{self.caption} to close")

    def __repr__(self):
        return f"{self.caption!r} {self.desktop.window_info(self.wid)}"


class HotkeyHolder(user.HotkeyHolder):
    """Another program holding Super+LETTER as its global hotkey, for as long as the test runs."""

    def __init__(self, desktop, letter):
        self.process = desktop.spawn([XCLIENT, "grab-key", letter], name="hotkey holder " + letter,
                                     stdout=subprocess.PIPE)
        self.output = LineReader(self.process.popen.stdout)
        self.output.wait_for(lambda line: line == "grabbed", f"another program to grab Super+{letter}")

    def key_count(self):
        return sum(1 for line in self.output.snapshot() if line.startswith("key "))

    def presses(self):
        return self.key_count()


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


class Desktop(user.Desktop):
    """One test's private desktop: Xvfb, openbox, a session bus, the browser and file manager
    stand-ins, and a temporary home. Every process it starts is ended by close()."""

    KIND = KIND
    WM_CLOSE_BUTTON = True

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
        self.spawn(["openbox", "--sm-disable", "--config-file", os.path.join(E2E, "openbox-rc.xml")],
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

    def start_screen_reader(self):
        self.start_accessibility()

    def wait_spoken(self, window, role, name):
        wait_until(lambda: any(o["window"] == window and role in (None, o["role"]) and o["name"] == name
                               for o in self.accessible_objects("Quillet")),
                   f"a {role or 'control'} named {name!r} in {window!r}")

    def accessible_objects(self, program):
        """What a screen reader sees of `program`: [{"role", "name", "window"}]."""
        out = self.run(["/usr/bin/python3", os.path.join(E2E, "atspi_tree.py"), program], check=False)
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

    def hold_keys(self, keys):
        self.xdotool("keydown", "--delay", "40", keys)

    def release_keys(self, keys):
        # The letter first: with it still repeating after the modifiers, it would type.
        for key in reversed(keys.split("+")):
            self.xdotool("keyup", key)

    def type(self, text):
        self.xdotool("type", "--delay", "25", "--", text)

    def map_letters(self, text):
        """Binds each letter of `text` that no key makes to a spare key, as a keyboard layout holding
        them would. xdotool would otherwise remap a key for each such letter and map it back at once,
        and a client that reads the new keymap late loses the letter."""
        xlib = ctypes.CDLL("libX11.so.6")
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        xlib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                             ctypes.POINTER(ctypes.c_int)]
        xlib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        display = xlib.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise AssertionError("cannot open the display to map keys")
        try:
            low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            xlib.XDisplayKeycodes(ctypes.c_void_p(display), ctypes.byref(low), ctypes.byref(high))
            count = high.value - low.value + 1
            table = xlib.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
            rows = [[table[i * per.value + j] for j in range(per.value)] for i in range(count)]
            xlib.XFree(ctypes.c_void_p(ctypes.cast(table, ctypes.c_void_p).value))
            mapped = {sym for row in rows for sym in row}
            free = [low.value + i for i, row in enumerate(rows) if not any(row)]
            for letter in sorted(set(text)):
                sym = ord(letter) if ord(letter) < 0x100 else 0x1000000 | ord(letter)
                if letter.isascii() or sym in mapped:
                    continue
                if not free:
                    raise AssertionError("no spare key left for " + repr(letter))
                syms = (ctypes.c_ulong * per.value)(*([sym, sym] + [0] * (per.value - 2)))
                xlib.XChangeKeyboardMapping(display, free.pop(0), per.value, syms, 1)
                mapped.add(sym)
            xlib.XSync(ctypes.c_void_p(display), 0)
        finally:
            xlib.XCloseDisplay(ctypes.c_void_p(display))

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

    def wait_windows(self, title_re, what):
        """Waits for a visible window titled `title_re` and for the focus on it; returns every such
        window, the focused one first."""
        found = wait_until(lambda: self.find_windows(title_re, visible=True), what)
        wait_until(lambda: self.focused_window() == found[0], f"the focus on {what}")
        return found

    def _autostart(self):
        return self.path("home", ".config", "autostart", "QuilletBar.desktop")

    def logon_entry(self):
        if not os.path.exists(self._autostart()):
            return None
        with open(self._autostart()) as f:
            return next((line[5:].strip() for line in f if line.startswith("Exec=")), "")

    def add_logon_entry(self):
        os.makedirs(os.path.dirname(self._autostart()), exist_ok=True)
        with open(self._autostart(), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Quillet\nExec=/old/place/quillet\n")

    def make_read_only(self, path):
        if os.geteuid() == 0:
            # tests/reliability's unwritable AppDir covers this face with a read-only mount.
            raise unittest.SkipTest("root writes a file whose mode says read-only")
        os.chmod(path, 0o444)

    def set_user_registry_value(self, key, name, text):
        folder = self.path("home", ".config", "quillet")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "registry.ini")
        with open(path, "a") as f:
            f.write(f"[HKEY_CURRENT_USER\\{key}]\n{name}=sz:{text}\n")
        os.chmod(path, 0o600)

    def wait_dialog(self, caption, what):
        return Dialog(self, self.wait_windows("^" + re.escape(caption) + "$", what)[0], caption)

    def dialogs(self, caption):
        return self.find_windows("^" + re.escape(caption) + "$", visible=True)

    def hold_hotkey(self, letter):
        return HotkeyHolder(self, letter)

    def hold_first_hotkey(self):
        return self.hold_hotkey("s")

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

    def clipboard(self):
        return self.read_selection("clipboard")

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
        return read_jsonl(self.browser_record)

    def revealed(self):
        """Every FileManager1 call so far."""
        return read_jsonl(self.file_manager_record)

    def user_path(self, path):
        return path


class Bar(user.Bar):
    """The program, run from its own AppDir on the desktop."""

    def __init__(self, desktop, appdir):
        self.desktop = desktop
        self.appdir = appdir
        self.exe = os.path.join(appdir, EXE_NAME)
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

    def end_session(self):
        return self.terminate()

    # --- its window ----------------------------------------------------------------------------

    @property
    def wid(self):
        if self._wid is None:
            found = wait_until(lambda: self.desktop.find_windows(BAR_TITLE_RE), "the bar's window")
            if len(found) != 1:
                raise AssertionError(f"expected one bar window, found {len(found)}")
            self._wid = found[0]
        return self._wid

    def sync(self):
        self.desktop.sync(self.wid)

    def starts_at_logon(self):
        return self.exe in (self.desktop.logon_entry() or "")

    def close_with_window_manager(self):
        """What the window manager's close button does."""
        self.desktop.wm_close(self.wid)

    def revealed(self):
        shown = []
        for call in self.desktop.revealed():
            if call.get("method") != "ShowItems":
                shown.append(repr(call))
            else:
                shown += [local_path(uri) for uri in call["uris"]]
        return shown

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

    def click_caption(self):
        self.desktop.xdotool("windowactivate", "--sync", str(self.wid))
        self.wait_focused()

    def windows(self):
        return len(self.desktop.find_windows(BAR_TITLE_RE))

    def info(self):
        return self.desktop.window_info(self.wid)

    def client_size(self):
        info = self.info()
        return info["w"], info["h"]

    def centred(self):
        """On X11 a program learns the size of the window manager's frame only after its first
        showing, so it may centre its client area where the frame will go: the window counts as
        centred within the frame's thickness."""
        info = self.info()
        left, right, top, bottom = info["frame"]
        slack = max(left, right, top, bottom, 1)
        cx = info["x"] - left + (left + info["w"] + right) / 2
        cy = info["y"] - top + (top + info["h"] + bottom) / 2
        return abs(cx - SCREEN_W / 2) <= slack and abs(cy - SCREEN_H / 2) <= slack

    def watch_text(self):
        # Reading selects the text with keys that type nothing, which the ticker ignores.
        seen = []
        while self.shown():
            if self.desktop.focused_window() != self.wid:
                if not self.shown():
                    break
                raise AssertionError("the bar lost the focus while it was watched")
            text = self.desktop.read_focused_text(self.wid)
            if not seen or seen[-1] != text:
                seen.append(text)
            time.sleep(0.3)
        return seen

    def text(self):
        """The search box text (the bar must have the focus)."""
        self.wait_focused()
        return self.desktop.read_focused_text(self.wid)

    # --- what a user does ----------------------------------------------------------------------

    def type(self, text):
        self.wait_focused()
        if not text.isascii():
            self.desktop.map_letters(text)
            self.desktop.sync(self.wid)
        self.desktop.type(text)

    def wait_summoned(self):
        self.wait_shown()
        self.wait_focused()

    def summon(self, hotkey=None):
        self.desktop.key(hotkey or self.desktop.HOTKEY)
        self.wait_summoned()

    def drop_menu(self):
        self.wait_focused()
        self.desktop.key("F1")
        self.desktop.sync(self.wid)

    def wait_menu_closed(self):
        self.desktop.sync(self.wid)

    def answer_exit(self, confirm=True):
        """The menu's Exit, answered OK (Enter) or Cancel (Esc); returns the confirmation's window."""
        self.open_menu_item("x")
        box = self.desktop.wait_windows("^Confirm Exit$", "the exit confirmation")[0]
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


def local_path(uri):
    """The local path a file URI names (or a plain path, unchanged)."""
    return unquote(urlparse(uri).path) if uri.startswith("file:") else uri


def new_desktop(root, file_manager=True):
    return Desktop(root, file_manager=file_manager)


class E2ETestCase(UserTestCase):
    """A test on the X11 desktop alone (desktop-only scenarios, the reliability suite)."""

    desktop_kind = KIND
    file_manager = True

    @property
    def desktop_options(self):
        return {"file_manager": self.file_manager}

    def assert_spoken(self, window, role, name):
        """A screen reader finds a `role` named `name` in the top-level window titled `window`."""
        self.desktop.wait_spoken(window, role, name)
