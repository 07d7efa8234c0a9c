"""Files a user edits by hand, or that a disk or another program mangled: the bar starts, shows what
can be shown, keeps running, and loses nothing that was on disk."""

import os
import random
import signal
import stat
import time

from desktops.x11 import Bar, E2ETestCase, google, wait_until
from bar_figures import figure, timed_start

MB = 1 << 20
ERROR_BOX_RE = r"^Quillet$"  # the application title; the bar's own caption is " Quillet (...)"


def junk(rng, size, exclude=b""):
    """`size` random bytes, mostly invalid in any text encoding, none of `exclude`."""
    pool = bytes(b for b in range(256) if b not in exclude)
    block = bytes(rng.choice(pool) for _ in range(64 * 1024))
    return (block * (size // len(block) + 1))[:size]


# What Windows-1252 gives for 0x80-0x9F where it differs from Latin-1 (its five holes stay C1 controls).
_WINDOWS_1252_HIGH = {b: bytes([b]).decode("cp1252") for b in range(0x80, 0xA0) if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D)}


def earlier_program_line_as_utf8(line):
    """A line that is not UTF-8, as the bar keeps it: read from Windows-1252, written as UTF-8."""
    return line.decode("latin-1").translate(_WINDOWS_1252_HIGH).encode("utf-8")


# What the search box holds, in UTF-16 units: an entry read from a file is cut to it.
BOX_UNITS = 32767


def as_the_box_keeps_it(utf8):
    """The start of `utf8` that the box holds: at most BOX_UNITS UTF-16 units, whole characters."""
    # Four bytes a unit at most: the start decoded is enough (a character cut at its end dropped).
    text = utf8[:4 * BOX_UNITS].decode("utf-8", errors="ignore")
    kept, units = 0, 0
    for ch in text:
        units += 2 if ord(ch) > 0xFFFF else 1
        if units > BOX_UNITS:
            break
        kept += 1
    return text[:kept].encode("utf-8")


def profile_values(data):
    """{(section, lower-case key): value} as the bar reads its profile files: CR, LF or CR LF end a
    line, a UTF-8 byte order mark is skipped, the first occurrence counts."""
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    values, section = {}, None
    for line in data.replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n"):
        text = line.decode("latin-1").strip(" \t")
        if text.startswith("[") and "]" in text:
            section = text[1:text.index("]")].strip()
        elif "=" in text and section is not None:
            key, value = text.split("=", 1)
            values.setdefault((section, key.strip().lower()), value.strip(" \t"))
    return values


class HostileFilesTest(E2ETestCase):

    def test_huge_history_without_line_end(self):
        # 100 MB with no line end: one recognisable entry of 60 MB of invalid bytes, then a NUL
        # (where reading stops) and 40 MB more with NULs.
        rng = random.Random(1)
        marker = b"oversized entry "
        entry = marker + junk(rng, 60 * MB, exclude=b"\0\r\n")
        data = entry + b"\0" + junk(rng, 100 * MB - len(entry) - 1, exclude=b"\r\n")
        self.assertEqual(100 * MB, len(data))
        appdir = self.make_appdir({"history.dat": data})
        del data

        bar = timed_start(self, appdir, "a 100 MB history.dat without line ends")
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.key("Down")
        shown = bar.text()
        self.assertTrue(shown.startswith(marker.decode()), f"the entry's start: {shown[:40]!r}")
        figure(f"100 MB history.dat: the recalled entry shows {len(shown)} characters")

        # The bar keeps working: a search replaces the shown entry, and the exit saves both.
        self.desktop.key("ctrl+a")
        self.assertEqual([[google("after%20the%20big%20one")]], bar.search("after the big one"))
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        saved = bar.read("history.dat")
        # The entry is no UTF-8: it was read as the earlier 8-bit program's line, cut to what the
        # box holds (so the file stays one the bar reads back), and is saved as UTF-8.
        expected = as_the_box_keeps_it(earlier_program_line_as_utf8(entry[:4 * BOX_UNITS]))
        self.assertEqual(b"after the big one\r\n" + expected + b"\r\n", saved)

    def test_engines_file_with_ten_thousand_keys(self):
        lines = [
            "[SearchEngines]",
            "My Engine=https://first.example/?q=*",          # a key that is not an identifier
            "9-lives=https://second.example/find?q=*&pad=" + "x" * 100000,  # a 100,000-character value
            "Empty=",
            "=no key",
            "käse=https://third.example/?q=*",
        ]
        lines += [f"k{i:05}=https://k{i}.example/?q=*" for i in range(10000)]
        lines += ["", "[Other]", "k00001=elsewhere"]
        engines = ("\r\n".join(lines) + "\r\n").encode()
        appdir = self.make_appdir({"engines.ini": engines})

        bar = timed_start(self, appdir, "an engines.ini of 10,000 keys")
        other = self.desktop.open_window()
        rows = [
            # Google, Yahoo, MSN, AltaVista, AOL, Mamma, WikiPedia, Dictionary, then the custom items.
            ("key with a space", 9, "https://first.example/?q=cats"),
            # Values are read up to 2,047 characters.
            ("100,000-character value", 10,
             ("https://second.example/find?q=*&pad=" + "x" * 100000)[:2047].replace("*", "cats")),
            ("non-ASCII key", 12, "https://third.example/?q=cats"),
            ("one of the many", 13, "https://k0.example/?q=cats"),
        ]
        for label, downs, expected in rows:
            with self.case(label):
                other.activate()
                bar.summon()
                bar.choose_menu_entry(downs)
                self.assertEqual([[expected]], bar.search("cats"))
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertEqual(engines, bar.read("engines.ini"), "engines.ini is never written")

    def test_settings_file_with_every_field_invalid(self):
        garbage = bytes(range(256)).replace(b"\r", b"").replace(b"\n", b"")
        settings = (
            b"\xef\xbb\xbf[Hotkey]\r\n"
            b"Ctrl=yes\r\nAlt=\r\nShift=0x\r\nWin=maybe\r\nhotkeyIndex=ten\r\n"
            b"[QuilletBar\r\n"
            b"[QuilletBar]\r\n"
            b"RunOnStartUp=sure\r\nUseClipboard=on\r\nKeepHistory=2x\r\n"
            b"numSearches=1e9\r\nsecsSavedPerSearch=--6\r\ntotalSecsSaved=99999999999\r\n"
            b"FirstRunDate=31/31/31\r\nSearchEngine=Google\r\n"
            b"btnHint=\x00\x01\x02\r\ncustomURL=\xff\xfe*\r\n"
            b"=\r\n" + garbage + b"\r\n" + b"long=" + b"y" * MB + b"\r\n"
        )
        appdir = self.make_appdir({"settings.ini": settings})

        bar = timed_start(self, appdir, "a settings.ini with every field invalid")
        # Every field fell back to its default: Win + S, the clipboard, Google, history kept.
        self.assertEqual(" Quillet (Win + S)", bar.title())
        other = self.desktop.open_window()
        self.desktop.set_clipboard("from the clipboard")
        bar.summon("super+s")
        self.assertEqual("from the clipboard", bar.text())
        self.assertEqual([[google("defaults")]], bar.search("defaults"))
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())

        saved = bar.read("settings.ini")
        values = profile_values(saved)
        expected = [("Hotkey", "ctrl", "0"), ("Hotkey", "win", "1"), ("Hotkey", "hotkeyindex", "18"),
                    ("QuilletBar", "searchengine", "0"), ("QuilletBar", "runonstartup", "1"),
                    ("QuilletBar", "numsearches", "1"), ("QuilletBar", "secssavedpersearch", "6"),
                    ("QuilletBar", "totalsecssaved", "6"), ("QuilletBar", "keephistory", "1")]
        for section, key, value in expected:
            with self.subTest(key=key):
                self.assertEqual(value, values.get((section, key)))
        self.assertIn(b"long=" + b"y" * MB, saved, "lines the bar does not own are kept")
        self.assertIn(garbage, saved)

    def test_hotkey_letter_outside_a_to_z(self):
        # 65 + 2147483647 overflowed once (the sanitizer build ended at start); every letter number
        # outside A to Z now falls back to S, as a word does.
        for value in ("2147483647", "-2147483648", "26", "-1"):
            with self.case(f"hotkeyIndex={value}"):
                appdir = self.make_appdir({"settings.ini": f"[Hotkey]\r\nhotkeyIndex={value}\r\n"},
                                          name=f"AppDir{value}")
                bar = timed_start(self, appdir, f"hotkeyIndex={value}")
                self.assertEqual(" Quillet (Win + S)", bar.title())
                self.desktop.open_window(f"Notes {value}")
                bar.summon("super+s")
                self.assertEqual(0, bar.exit())
                self.assertEqual("18", profile_values(bar.read("settings.ini")).get(("Hotkey", "hotkeyindex")))

    def test_fifo_or_device_in_place_of_each_file(self):
        # A FIFO would block a plain open for good (the lock held, no window); a device would be
        # read without end. The bar starts with its defaults, says it cannot open history.dat,
        # searches, and leaves every such file as it found it.
        def fifo(path):
            os.mkfifo(path, 0o600)

        def zero(path):
            os.symlink("/dev/zero", path)

        for label, make, kind in (("FIFOs", fifo, "FIFO"), ("links to /dev/zero", zero, "link")):
            with self.case(label):
                appdir = self.make_appdir(name=f"AppDir {kind}")
                for name in ("settings.ini", "history.dat", "engines.ini"):
                    make(os.path.join(appdir, name))
                started = time.monotonic()
                bar = Bar(self.desktop, appdir).start(wait_shown=False)
                error = self.desktop.wait_windows(ERROR_BOX_RE, "the error box for history.dat")
                figure(f"start-up with {label} for the three files: {time.monotonic() - started:.2f} s "
                       "to the error box")
                self.assertEqual(1, len(error), "one error box")
                self.desktop.key("Return")
                bar.wait_shown()
                self.assertEqual(" Quillet (Win + S)", bar.title())
                other = self.desktop.open_window(f"Notes {kind}")
                other.activate()
                bar.summon()
                self.assertEqual([[google("after%20the%20start")]], bar.search("after the start"))
                other.activate()
                bar.summon()
                box = bar.answer_exit()
                # The settings cannot be saved over what is not a file: said once, at exit.
                wait_until(lambda: not self.desktop.viewable(box), "the confirmation to close")
                self.desktop.wait_windows(ERROR_BOX_RE, "the error box for settings.ini")
                self.desktop.key("Return")
                self.assertEqual(0, bar.wait_exit())
                for name in ("settings.ini", "history.dat", "engines.ini"):
                    path = os.path.join(appdir, name)
                    if kind == "FIFO":
                        self.assertTrue(stat.S_ISFIFO(os.lstat(path).st_mode), f"{name} is still a FIFO")
                    else:
                        self.assertEqual("/dev/zero", os.readlink(path), f"{name} still links to /dev/zero")


def peak_memory(pid):
    """The process's peak resident memory so far, in bytes (VmHWM)."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    raise AssertionError(f"no VmHWM for process {pid}")


class HostileFileMemoryTest(E2ETestCase):
    """A file costs memory in proportion to what the bar can use of it, not to its lines."""

    SIZE = 32 * MB

    def start_and_measure(self, files, label):
        appdir = self.make_appdir(files, name=f"AppDir {label}")
        spawned = len(self.desktop.processes)
        try:
            bar = timed_start(self, appdir, label)
            peak = peak_memory(bar.process.pid)
            figure(f"peak memory of a start with {label}: {peak / MB:.1f} MiB")
        finally:
            # Killed: only the start is measured here, and an exit would rewrite settings.ini.
            # Also when the start failed: a bar left running would take the next start over as
            # the one instance, and the next row would measure the wrong process.
            for process in self.desktop.processes[spawned:]:
                process.stop(signal.SIGKILL)
        return peak

    def test_peak_memory_follows_the_file_size(self):
        size = self.SIZE
        baseline = self.start_and_measure({}, "no files")
        rows = [
            ("history.dat of line ends only", "history.dat", b"\n" * size),
            ("history.dat of one long line", "history.dat", b"x" * size),
            ("engines.ini of one-letter keys", "engines.ini",
             b"[SearchEngines]\r\n" + b"a=https://one.example/?q=*\r\n" + b"b\r\nc=\r\n" * (size // 7)),
            ("engines.ini of one long key", "engines.ini",
             b"[SearchEngines]\r\n" + b"k" * size + b"=https://long.example/?q=*\r\nshort=https://s.example/?q=*\r\n"),
            ("settings.ini of one-letter keys", "settings.ini", b"[QuilletBar]\r\n" + b"z=1\r\n" * (size // 5)),
        ]
        for label, name, data in rows:
            with self.case(label):
                peak = self.start_and_measure({name: data}, f"a {len(data) / MB:.0f} MiB {label}")
                # Generous: the file read whole, a copy of it for the text, and the rest of the
                # start. Kept per line (an entry, an index slot) it would be many times the file.
                bound = baseline + 3 * len(data) + 64 * MB
                self.assertLessEqual(peak, bound, f"{peak / MB:.0f} MiB against a bound of {bound / MB:.0f} MiB")
