"""The Windows desktop: the X11 desktop's private Xvfb and openbox (x11.py), with
Wine and its X11 driver in a private prefix on it. quillet.exe runs there from a temporary AppDir
(a Z: path), driven by real key events (xdotool); the browser is the recording xdg-open that
Wine's shell reaches through winebrowser. Windows, their texts and the focus are read by a small
Win32 probe, as another Windows program could read them; nothing reaches into the program.
"""

import fcntl
import json
import os
import re
import shutil
import subprocess
import tempfile
import time

from . import user, x11
from .case import UserTestCase
from .common import WAIT, Process, wait_until

KIND = "wine"

# Set by the runner from the command line.
EXE = None          # quillet.exe, or None while there is none
EXE_NAME = "quillet.exe"
WINDOW = None       # quillet_e2e_win_window.exe
PROBE = None        # quillet_e2e_win_probe.exe
PREFIX = None       # the Wine prefix the suite keeps

BAR_TITLE_RE = re.compile(r"^ Quillet ")
MOD_ALT = 0x0001
MOD_SHIFT = 0x0004
MOD_WIN = 0x0008
RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"


def _find(candidates):
    for candidate in candidates:
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


# Debian installs the 64-bit loader outside PATH; /usr/bin/wine would also look for wine32.
WINE = _find(["/usr/lib/wine/wine64", shutil.which("wine64"), shutil.which("wine")])
WINESERVER = _find(["/usr/lib/wine/wineserver64", shutil.which("wineserver")])
WINE_FONTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "wine-fonts.sh")


def windows_path(path):
    """The unix path as the Windows program sees it (Wine maps / to Z:)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Desktop(x11.Desktop):
    """A test's private X desktop with a Wine session on it. The prefix is the suite's (made once,
    with the X11 driver); its server is this test's and goes with it."""

    KIND = KIND
    SLASH_AFTER_BARE_HOST = True
    DESIGN_FONTS = False
    WM_CLOSE_BUTTON = False
    STANDARD_ROLES = False
    # Windows Search holds Win + S on every current Windows, and a stand-in holds it here from
    # the start of each test: the bar takes its first fallback, as it does for a Windows user.
    HOTKEY = "alt+shift+s"
    HOTKEY_NAME = "Alt + Shift + S"
    HOTKEY_STEP = ("Win + S is taken by another program: Quillet uses Alt + Shift + S instead. "
                   "Press F1, Options to choose another.")

    def __init__(self, root):
        super().__init__(root, file_manager=False)
        self._made_keys = []
        self.env.update({
            "WINEPREFIX": PREFIX,
            "WINEARCH": "win64",
            "WINEDEBUG": os.environ.get("QUILLET_WINEDEBUG", "-all"),
            # No Mono/Gecko prompts; no menu entries or file associations made in our home. And a
            # DLL that is no known DLL looked for beside the program first, as Windows does (Wine
            # would take its own): a copy planted there is loaded unless a program asks for System32.
            "WINEDLLOVERRIDES": "mscoree=;mshtml=;winemenubuilder.exe=;oleacc=n,b",
        })
        self.env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(os.path.dirname(PREFIX), exist_ok=True)
        self._lock = open(PREFIX + ".lock", "a")
        fcntl.flock(self._lock, fcntl.LOCK_EX)
        try:
            self._server("-k")
            self._ensure_prefix()
            # Kept up for the whole test: each program then starts in a fraction of a second.
            self.spawn([WINESERVER, "-f", "-p"], name="wineserver", log="wineserver.log")
            self.search = self._hotkey_holder("Windows Search", MOD_WIN, "s", hidden=True)
        except BaseException:
            fcntl.flock(self._lock, fcntl.LOCK_UN)
            self._lock.close()
            raise

    def _server(self, option):
        # -k ends every program of the prefix; -w waits until the server has gone.
        if not os.path.isdir(PREFIX):
            return
        subprocess.run([WINESERVER, option], env=self.env, capture_output=True, timeout=WAIT)
        subprocess.run([WINESERVER, "-w"], env=self.env, capture_output=True, timeout=WAIT * 4)

    def _ensure_prefix(self):
        # Named after what the set-up does: a prefix made by an older set-up is made anew.
        ready = os.path.join(PREFIX, ".quillet-e2e-ready-3")
        if os.path.exists(ready):
            return
        shutil.rmtree(PREFIX, ignore_errors=True)
        # The first boot takes long on a busy machine (it lays out the whole prefix).
        with open(self.path("logs", "wineboot.log"), "ab") as log:
            done = subprocess.run([WINE, "wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=log, timeout=600)
        if done.returncode != 0:
            raise RuntimeError(f"wineboot ended with status {done.returncode}; see wineboot.log")
        # A program that crashes (Wine's explorer, for one, on /select) writes its report to the
        # log instead of putting a dialog up that would take the focus.
        with open(self.path("logs", "wineboot.log"), "ab") as log:
            done = subprocess.run([WINE, "reg", "add", "HKCU\\Software\\Wine\\WineDbg", "/v", "ShowCrashDialog",
                                   "/t", "REG_DWORD", "/d", "0", "/f"], env=self.env, stdin=subprocess.DEVNULL,
                                  stdout=log, stderr=log, timeout=300)
        if done.returncode != 0:
            raise RuntimeError(f"setting up the prefix's crash reports failed ({done.returncode}); see wineboot.log")
        # The fonts as Windows has them: the bitmap "MS Sans Serif", the linked "Microsoft Sans Serif".
        with open(self.path("logs", "wineboot.log"), "ab") as log:
            done = subprocess.run(["bash", WINE_FONTS, WINE], env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=log, stderr=log, timeout=300)
        if done.returncode != 0:
            raise RuntimeError(f"setting up the prefix's fonts failed ({done.returncode}); see wineboot.log")
        subprocess.run([WINESERVER, "-w"], env=self.env, capture_output=True, timeout=600)
        if not os.path.isfile(os.path.join(PREFIX, "system.reg")):
            raise RuntimeError("wineboot made no prefix; see wineboot.log")
        open(ready, "w").close()

    def close(self):
        try:
            for key in self._made_keys:
                run_wine(self, ["reg", "delete", key, "/f"])
            self._server("-k")
        finally:
            try:
                super().close()
            finally:
                fcntl.flock(self._lock, fcntl.LOCK_UN)
                self._lock.close()

    # --- programs ------------------------------------------------------------------------------

    def start_program(self, exe, args=(), name=None, log=None, cwd=None, trace_starts=False):
        """A Windows program of ours on this desktop. With `trace_starts`, Wine logs every program
        it starts (see started_by)."""
        name = name or os.path.basename(exe)
        env = dict(self.env)
        if trace_starts:
            # Added to the channels asked for, so a bar's log can carry more than its starts.
            env["WINEDEBUG"] = env["WINEDEBUG"] + ",+process"
        process = Process([WINE, exe, *args], env, name, log_path=self.path("logs", log or f"{name}.log"),
                          cwd=cwd or self.path("cwd"))
        self.processes.append(process)
        return process

    def probe(self):
        """The desktop as the probe reads it: {foreground, focus, windows: [...]}."""
        # Its output goes to a file: a service Wine starts on the way may keep a pipe open.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.call([WINE, PROBE], env=self.env, cwd=self.path("cwd"), stdin=subprocess.DEVNULL,
                                     stdout=out, stderr=err, timeout=WAIT)
            out.seek(0)
            err.seek(0)
            if status != 0:
                raise AssertionError(f"the probe failed ({status}): {err.read().decode(errors='replace').strip()}")
            return json.loads(out.read().decode("ascii"))

    def windows_clipboard(self):
        """The clipboard's text as a Windows program reads it (None when it holds none, or when
        the read did not end within a few seconds)."""
        with tempfile.TemporaryFile() as out:
            try:
                status = subprocess.call([WINE, PROBE, "--clipboard"], env=self.env, cwd=self.path("cwd"),
                                         stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL, timeout=5)
            except subprocess.TimeoutExpired:
                # Seen at times on a busy machine: Wine's read of an X11 copy that does not end. The
                # wait asks again.
                return None
            out.seek(0)
            return json.loads(out.read().decode("ascii")) if status == 0 else None

    def set_clipboard(self, text):
        # Wine takes an X11 program's copy over in its own time; on Windows a copy is on the
        # clipboard when the copying program goes on. The test goes on once Windows programs read it.
        super().set_clipboard(text)
        if text is not None:
            # Wine hands X11 text to Windows programs with CR LF line ends.
            wait_until(lambda: (self.windows_clipboard() or "").replace("\r\n", "\n") == text,
                       "Windows programs to read the copied text")

    def commit_text(self, hwnd, text):
        """Posts `text` to the window `hwnd` as an input method commits it."""
        units = text.encode("utf-16-le")
        args = [f"{units[i] | units[i + 1] << 8:x}" for i in range(0, len(units), 2)]
        status = subprocess.call([WINE, PROBE, "--commit", str(hwnd), *args], env=self.env, cwd=self.path("cwd"),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 timeout=WAIT)
        if status != 0:
            raise AssertionError(f"the probe could not post the text ({status})")

    def windows(self, title_re, visible=None):
        """The top-level windows whose title matches, as the probe describes them."""
        pattern = re.compile(title_re) if isinstance(title_re, str) else title_re
        return [w for w in self.probe()["windows"]
                if pattern.search(w["text"]) and (visible is None or w["visible"] == visible)]

    def wait_window(self, title_re, what, visible=True, count=1):
        found = wait_until(lambda: (lambda ws: ws if len(ws) >= count else None)(self.windows(title_re, visible)),
                           what)
        return found[0] if count == 1 else found

    def foreground(self):
        return self.probe()["foreground"]

    def wait_foreground(self, hwnd, what):
        wait_until(lambda: self.foreground() == hwnd, f"the focus on {what}")

    def x_window(self, title):
        """The X window Wine made for the top-level window titled exactly `title`."""
        pattern = "^" + re.escape(title) + "$"
        return wait_until(lambda: (self.find_windows(pattern) or [None])[0], f"the X window '{title}'")

    def activate(self, title, hwnd):
        """Gives the window the focus the way a click on it would: through the window manager."""
        xid = self.x_window(title)

        def focused():
            self.xdotool("windowactivate", "--sync", str(xid), check=False)
            return self.foreground() == hwnd and self.focused_window() == xid

        wait_until(focused, f"the focus on the window '{title}'", interval=0.5)

    def user_path(self, path):
        return windows_path(path)

    def make_read_only(self, path):
        os.chmod(path, 0o444)  # what Wine shows as the read-only attribute, whoever runs it

    def set_user_registry_value(self, key, name, text):
        # The prefix is the suite's: the first key this test makes is removed again at close().
        parts = key.split("\\")
        for depth in range(1, len(parts) + 1):
            made = "HKCU\\" + "\\".join(parts[:depth])
            if run_wine(self, ["reg", "query", made])[0] != 0:
                self._made_keys.append(made)
                break
        status, output = run_wine(self, ["reg", "add", "HKCU\\" + key, "/v", name, "/t", "REG_SZ", "/d", text, "/f"])
        if status != 0:
            raise AssertionError(f"reg add {key} failed ({status}): {output}")

    def wait_dialog(self, caption, what):
        found = self.wait_window("^" + re.escape(caption) + "$", what)
        self.wait_foreground(found["hwnd"], what)
        return Dialog(self, found)

    def dialogs(self, caption):
        return self.windows("^" + re.escape(caption) + "$", visible=True)

    def start_screen_reader(self):
        """Nothing to start: any Windows program reads the texts of another's controls."""

    def spoken(self, hwnd):
        """The controls of the window `hwnd` as a screen reader hears them, through the
        accessibility API: [{"hwnd", "class", "name", "role"}] ("error" where a control has no
        accessible object)."""
        with tempfile.TemporaryFile() as out:
            status = subprocess.call([WINE, PROBE, "--accessible", str(hwnd)], env=self.env, cwd=self.path("cwd"),
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL, timeout=WAIT)
            out.seek(0)
            if status != 0:
                return []  # the window went away meanwhile
            return json.loads(out.read().decode("ascii"))

    def wait_spoken(self, window, role, name):
        def heard():
            for found in self.windows("^" + re.escape(window) + "$", visible=True):
                if any(o.get("name") == name and role in (None, o.get("role")) for o in self.spoken(found["hwnd"])):
                    return True
            return False

        wait_until(heard, f"a {role or 'control'} named {name!r} in {window!r}", interval=0.3)

    def _hotkey_holder(self, title, modifiers, letter, hidden=False):
        holder = OtherWindow(self, title, hotkey=(modifiers, ord(letter.upper())), hidden=hidden)
        if any(line.startswith("hotkey refused") for line in holder.lines()):
            raise AssertionError(f"'{title}' could not take its hotkey ({modifiers:#x} + {letter}): {holder.lines()}")
        if not hidden:
            holder.activate()
        return holder

    def hold_hotkey(self, letter):
        """Another Windows program holding Win+LETTER as its hotkey: Win+S is the stand-in
        Windows Search's."""
        if letter.lower() == "s":
            return self.search
        return self._hotkey_holder(f"Holder {letter}", MOD_WIN, letter)

    def hold_first_hotkey(self):
        return self._hotkey_holder("Holder", MOD_ALT | MOD_SHIFT, "s")

    def logon_entry(self):
        """The "QuilletBar" value of the user's Run key, or None."""
        _, output = run_wine(self, ["reg", "query", RUN_KEY, "/v", "QuilletBar"])
        match = re.search(r"QuilletBar\s+REG_SZ\s+(.*)", output)
        return match.group(1).strip() if match else None

    def add_logon_entry(self):
        status, output = run_wine(self, ["reg", "add", RUN_KEY, "/v", "QuilletBar", "/d", "C:\\old\\quillet.exe", "/f"])
        if status != 0:
            raise AssertionError(f"reg add of the Run value failed ({status}): {output}")

    def open_window(self, title="Notes", hotkey=None, target=None, hold_event=None, hold_mutex=None):
        window = OtherWindow(self, title, hotkey=hotkey, target=target, hold_event=hold_event, hold_mutex=hold_mutex)
        window.activate()
        return window


_CREATE_PROCESS = re.compile(r'CreateProcessInternalW app (L"(?:[^"\\]|\\.)*"|\(null\)) '
                             r'cmdline (L"(?:[^"\\]|\\.)*"|\(null\))')


def _wine_string(text):
    # Wine's trace writes a character outside ASCII as a backslash and four hex digits.
    if text == "(null)":
        return None
    return re.sub(r"\\([0-9a-fA-F]{4}|x[0-9a-fA-F]{2}|.)",
                  lambda m: chr(int(m.group(1).lstrip("x"), 16)) if len(m.group(1)) > 1 else m.group(1), text[2:-1])


def started_by(log_path):
    """(application, command line) of every program Wine started from a process run with
    trace_starts, in order; either may be None."""
    if not os.path.exists(log_path):
        return []
    with open(log_path, encoding="utf-8", errors="replace") as f:
        return [(_wine_string(m.group(1)), _wine_string(m.group(2))) for m in _CREATE_PROCESS.finditer(f.read())]


def run_wine(desktop, args, timeout=300):
    """Runs a Wine command line tool (reg, wineboot) to its end; returns (status, output). Output
    goes through a file: a service Wine starts on the way may keep a pipe open."""
    with tempfile.TemporaryFile() as out:
        status = subprocess.call([WINE, *args], env=desktop.env, stdin=subprocess.DEVNULL, stdout=out,
                                 stderr=subprocess.STDOUT, timeout=timeout)
        out.seek(0)
        return status, out.read().decode(errors="replace")


class OtherWindow(user.OtherProgram, user.HotkeyHolder):
    """A Win32 window of the test's own with an edit box; can hold a hotkey and ask the shell to
    open a target. Its log says what it received."""

    def __init__(self, desktop, title, hotkey=None, target=None, hold_event=None, hold_mutex=None, hidden=False):
        self.desktop = desktop
        self.title = title
        safe = re.sub(r"[^\w]+", "_", title)
        self.log = desktop.path("logs", f"window-{safe}.txt")
        args = [title, windows_path(self.log)]
        if hotkey:
            args += ["--hotkey", str(hotkey[0]), str(hotkey[1])]
        if target:
            args += ["--open", target]
        if hold_event:
            args += ["--hold-event", hold_event]
        if hold_mutex:
            args += ["--hold-mutex", hold_mutex]
        if hidden:
            args.append("--hidden")
        self.process = desktop.start_program(WINDOW, args, name=f"window {title}")
        self.hwnd = wait_until(lambda: self._ready(), f"the window '{title}' to start")

    def _ready(self):
        if not self.process.alive():
            raise AssertionError(f"the window '{self.title}' ended with status {self.process.popen.returncode}")
        for line in self.lines():
            if line.startswith("ready "):
                return int(line.split()[1])
        return None

    def lines(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="ascii", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def activate(self):
        self.desktop.activate(self.title, self.hwnd)

    def presses(self):
        return sum(1 for line in self.lines() if line.startswith("hotkey ") and not line.startswith("hotkey refused"))


class Dialog(user.Dialog):
    """A top-level window of the bar's, as the probe saw it when it opened."""

    def __init__(self, desktop, window):
        self.desktop = desktop
        self.window = window

    def at(self, position):
        return tuple(self.window["rect"][:2]) == tuple(position)

    def client_size(self):
        return tuple(self.window["client"])

    def texts(self):
        found = [w for w in self.desktop.probe()["windows"] if w["hwnd"] == self.window["hwnd"]]
        return [c["text"] for c in found[0]["children"]] if found else None

    def wait_label(self, text):
        wait_until(lambda: text in (self.texts() or []), f"a label {text!r} in {self.window['text']!r}")

    def sync(self):
        # Keys reach a Wine program in their own time: waits until its controls have settled.
        seen = [None]

        def settled():
            before, seen[0] = seen[0], self.texts()
            return before is not None and before == seen[0]

        wait_until(settled, f"{self.window['text']} to settle", interval=0.3)

    def wait_closed(self):
        hwnd = self.window["hwnd"]
        wait_until(lambda: not any(w["hwnd"] == hwnd and w["visible"] for w in self.desktop.probe()["windows"]),
                   f"{self.window['text']} to close")

    def __repr__(self):
        return repr(self.window)


class Bar(user.Bar):
    """quillet.exe, run from its own AppDir on the Wine desktop."""

    def __init__(self, desktop, appdir):
        self.desktop = desktop
        self.appdir = appdir
        self.exe = os.path.join(appdir, "quillet.exe")
        self.process = None
        self._hwnd = None
        self.starts = 0

    def started(self):
        """(application, command line) of every program this run of the bar started."""
        return started_by(self.log)

    def start(self, wait_shown=True, trace_starts=True):
        self._hwnd = None
        self.starts += 1
        self.log = self.desktop.path("logs", f"quillet-{self.starts}.log")
        self.process = self.desktop.start_program(self.exe, name="quillet", log=os.path.basename(self.log),
                                                  cwd=self.appdir, trace_starts=trace_starts)
        if wait_shown:
            self.wait_shown()
        return self

    def start_another(self):
        """A further start, as a user would do it; returns its process."""
        self.starts += 1
        return self.desktop.start_program(self.exe, name=f"quillet (start {self.starts})",
                                          log=f"quillet-{self.starts}.log", cwd=self.appdir)

    def end_session(self):
        """As Wine's wineboot ends a session: WM_QUERYENDSESSION, then WM_ENDSESSION to every
        window (other programs' windows end with it)."""
        status, output = run_wine(self.desktop, ["wineboot", "--end-session"])
        if status != 0:
            raise AssertionError(f"wineboot --end-session failed ({status}): {output}")
        return self.wait_exit()

    def alive(self):
        return self.process is not None and self.process.alive()

    def wait_exit(self):
        try:
            return self.process.wait(timeout=WAIT * 2)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end") from None

    # --- its window ----------------------------------------------------------------------------

    def window(self):
        """The bar as the probe sees it now."""
        found = [w for w in self.desktop.probe()["windows"] if BAR_TITLE_RE.search(w["text"])]
        if len(found) != 1:
            raise AssertionError(f"expected one bar window, found {len(found)}: {[w['text'] for w in found]}")
        self._hwnd = found[0]["hwnd"]
        return found[0]

    @property
    def hwnd(self):
        if self._hwnd is None:
            wait_until(self._find, "the bar's window")
        return self._hwnd

    def _find(self):
        if self.process is not None and not self.process.alive():
            raise AssertionError(f"the program ended with status {self.process.popen.returncode}")
        found = [w for w in self.desktop.probe()["windows"] if BAR_TITLE_RE.search(w["text"])]
        if found:
            self._hwnd = found[0]["hwnd"]
        return bool(found)

    def sync(self):
        # The probe reads the bar's texts with messages the bar answers in turn.
        self.window()

    def starts_at_logon(self):
        return self.desktop.logon_entry() == f'"{windows_path(self.exe)}"'

    def revealed(self):
        shown = []
        for app, line in self.started():
            if not line or "/select," not in line:
                continue
            match = re.fullmatch(r'"(?P<app>[^"]*)" /select,"(?P<path>[^"]*)"', line)
            if match and match["app"] == app and (app or "").lower() == "c:\\windows\\explorer.exe":
                shown.append(match["path"])
            else:
                shown.append(f"{app}: {line}")
        return shown

    def title(self):
        return self.window()["text"]

    def shown(self):
        return self.window()["visible"]

    def wait_shown(self):
        wait_until(lambda: self._find() and self.shown(), "the bar to show")

    def wait_hidden(self):
        wait_until(lambda: not self.shown(), "the bar to hide")

    def wait_focused(self):
        self.desktop.wait_foreground(self.hwnd, "the bar")

    def take_keyboard(self):
        """Once the bar is the foreground window, lets the window manager give its X window the
        keyboard. On Windows the program that received the hotkey (or was woken by a second start)
        may take the foreground; openbox refuses Wine's request for it, since the key event went
        to another program's X window, and would leave the keys there."""
        self.wait_focused()
        title = self.window()["text"]
        self.desktop.activate(title, self.hwnd)

    def click_caption(self):
        """What a user does when the bar lost the keyboard: a click on its caption. After a dialog
        closes, openbox may hand the keyboard to another window, since Wine asks the window manager
        for no activation; on Windows the owner of a closed dialog is activated again."""
        title = self.window()["text"]
        self.desktop.activate(title, self.hwnd)

    def edit(self):
        edits = [c for c in self.window()["children"] if c["class"].lower() == "edit"]
        if len(edits) != 1:
            raise AssertionError(f"expected one edit box in the bar, found {len(edits)}")
        return edits[0]

    def text(self):
        return self.edit()["text"]

    def client_size(self):
        return tuple(self.window()["client"])

    def centred(self):
        x, y, w, h = self.window()["rect"]
        return abs(x + w / 2 - x11.SCREEN_W / 2) <= 1 and abs(y + h / 2 - x11.SCREEN_H / 2) <= 1

    def watch_text(self):
        seen = []
        while True:
            window = self.window()
            if not window["visible"]:
                return seen
            if self.desktop.foreground() != window["hwnd"] and self.window()["visible"]:
                raise AssertionError("the bar lost the foreground while it was watched")
            text = [c for c in window["children"] if c["class"].lower() == "edit"][0]["text"]
            if not seen or seen[-1] != text:
                seen.append(text)
            time.sleep(0.3)

    def windows(self):
        return len(self.desktop.windows(BAR_TITLE_RE))

    def type(self, text):
        """ASCII is typed on the keyboard; other letters are committed as an input method does."""
        self.wait_focused()
        if text.isascii():
            self.desktop.type(text)
        else:
            self.commit(text)
        wait_until(lambda: self.text().endswith(text), f"{text!r} in the box")

    def commit(self, text):
        """Text an input method commits into the box: how letters no key of the test keyboard
        makes are entered (xdotool's remapped keys do not reach Wine's keyboard layout)."""
        self.desktop.commit_text(self.edit()["hwnd"], text)

    # --- what a user does ----------------------------------------------------------------------

    def summon(self, hotkey=None):
        """The hotkey, pressed while another Wine window has the focus."""
        self.desktop.key(hotkey or self.desktop.HOTKEY)
        self.wait_summoned()

    def wait_summoned(self):
        self.wait_shown()
        self.take_keyboard()

    def drop_menu(self):
        self.wait_focused()
        self.desktop.key("F1")
        wait_until(self._menu_open, "the engine menu")

    def wait_menu_closed(self):
        wait_until(lambda: not self._menu_open(), "the engine menu to close")

    def _menu_open(self):
        # A pop-up menu is a top-level window of the class #32768.
        return any(w["class"] == "#32768" and w["visible"] for w in self.desktop.probe()["windows"])

    def exit(self, confirm=True):
        """The menu's Exit, answered OK (Enter) or Cancel (Esc)."""
        self.open_menu_item("x")
        box = self.desktop.wait_window(r"^Confirm Exit$", "the exit confirmation")
        self.desktop.wait_foreground(box["hwnd"], "the exit confirmation")
        self.desktop.key("Return" if confirm else "Escape")
        if confirm:
            return self.wait_exit()
        wait_until(lambda: not self.desktop.windows(r"^Confirm Exit$", visible=True), "the confirmation to close")
        return None

    # --- its files -----------------------------------------------------------------------------

    def file(self, name):
        return os.path.join(self.appdir, name)


class TwoMonitorDesktop(Desktop):
    """The Wine desktop on two monitors side by side (MONITORS). Xvfb puts every screen at 0,0, so
    the X server is the Xwayland of a headless KWin with two virtual outputs, and KWin is the
    window manager; Wine reads both outputs through RandR."""

    MONITORS = [(0, 0, 1280, 800), (1280, 0, 1280, 800)]

    def _start_x(self):
        kwin = shutil.which("kwin_wayland")
        if kwin is None:
            raise RuntimeError("kwin_wayland is missing (make deps installs it)")
        # The installed binary carries a file capability that a container may refuse; a copy of
        # its bytes alone has none.
        copy = self.path("bin", "kwin_wayland")
        shutil.copyfile(kwin, copy)
        os.chmod(copy, 0o755)
        named = self.path("logs", "xwayland-display")
        session = self.path("bin", "kwin-session")
        with open(session, "w") as f:
            # Tells the Xwayland display, then lasts as long as KWin.
            f.write(f'#!/bin/sh\necho "$DISPLAY" > {named}.part && mv {named}.part {named}\n'
                    'while kill -0 "$PPID" 2>/dev/null; do sleep 1; done\n')
        os.chmod(session, 0o755)
        width, height = self.MONITORS[0][2:]
        self.env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        # KWin joins the session bus as it starts: the desktop's comes first here.
        super()._start_bus()
        self.spawn([copy, "--virtual", "--xwayland", "--no-lockscreen",
                    "--socket", f"quillet-e2e-{os.getpid()}-{os.path.basename(self.root)}",
                    "--width", str(width), "--height", str(height), "--output-count", str(len(self.MONITORS)),
                    "--exit-with-session", session], name="kwin_wayland", log="kwin.log")

        def display():
            if not os.path.exists(named):
                return None
            with open(named) as f:
                return f.read().strip() or None

        self.env["DISPLAY"] = wait_until(display, "KWin's Xwayland (see kwin.log)")

    def _start_window_manager(self):
        wait_until(lambda: "window id" in self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False),
                   "KWin to manage the X display")

    def _start_bus(self):
        pass  # started with KWin

    def move_window(self, title, hwnd, x, y):
        """Moves the window's X window to (x, y) of the desktop, as a drag would, and waits until Wine
        has it there."""
        xid = self.x_window(title)

        def there():
            self.xdotool("windowmove", "--sync", str(xid), str(x), str(y), check=False)
            found = [w for w in self.probe()["windows"] if w["hwnd"] == hwnd]
            return found and found[0]["rect"][0] >= x - 50 and abs(found[0]["rect"][1] - y) <= 50

        wait_until(there, f"the window '{title}' at {x}, {y}", interval=0.5)


def new_desktop(root, monitors=1):
    return TwoMonitorDesktop(root) if monitors == 2 else Desktop(root)


class WineTestCase(UserTestCase):
    """A test on the Wine desktop alone (desktop-only scenarios)."""

    desktop_kind = KIND
