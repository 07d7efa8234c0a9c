"""A hostile clipboard when the hotkey fills the box from it: ten and a hundred megabytes of text,
nothing but an image, an owner that never answers, one that says what it offers but never sends
it. The box shows the text (or becomes empty) and the bar goes on answering."""

import os
import signal
import struct
import subprocess
import time
import unittest
import zlib

from desktops import x11
from bar_figures import figure
from desktops.common import WAIT
from desktops.x11 import E2ETestCase, LineReader, Process, wait_until

MB = 1 << 20
BOX = 32767  # what the search box holds


def peak_rss_kib(pid):
    """The process's peak resident memory so far (VmHWM), in KiB."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmHWM for process {pid}")


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmRSS for process {pid}")


def read_clipboard_again_and_again(desktop):
    """The clipboard's text as another program reads it. The stand-in owner (xclip) serves one
    large transfer at a time and leaves a request that comes meanwhile unanswered for good, so a
    request made while the bar still takes the rest of its own transfer is made again. An owner
    left hanging answers none of them."""
    def attempt():
        try:
            done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "UTF8_STRING"],
                                  env=desktop.env, capture_output=True, timeout=WAIT / 3)
        except subprocess.TimeoutExpired:
            return None
        return done.stdout.decode() if done.returncode == 0 else None
    return wait_until(attempt, "another program to read the clipboard")


def tiny_png():
    """A valid 2 x 2 red PNG."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * 2 for _ in range(2))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class ClipboardTest(E2ETestCase):

    def test_ten_megabytes_of_text(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        line = "".join(chr(0x21 + i % 90) for i in range(1000))
        text = "big clipboard " + (line * (10 * MB // len(line) + 1))[:10 * MB - 14]
        self.desktop.set_clipboard(text)

        started = time.monotonic()
        bar.summon()
        shown = bar.text()
        figure(f"10 MB clipboard: bar shown and its text read back after {time.monotonic() - started:.2f} s, "
               f"{len(shown)} characters in the box")
        self.assertTrue(shown, "the box is empty")
        self.assertTrue(text.startswith(shown), f"the box does not show the clipboard's start: {shown[:40]!r}")

        # Still answering: typing replaces the selected text, Escape hides, the hotkey brings it back.
        self.desktop.type("small")
        self.assertEqual("small", bar.text())
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
        bar.summon()
        self.assertTrue(text.startswith(bar.text()))

    def test_line_break_in_a_direct_address_never_reaches_the_opener(self):
        # Shift+Enter on a clipboard text that holds an address, a control character and a local
        # target: the opener gets one http address, the control character written as %XX.
        bar = self.start_bar()
        other = self.desktop.open_window()
        rows = [
            ("line feed", "www.example.com\nfile:///etc/passwd", "http://www.example.com%0Afile:///etc/passwd"),
            ("carriage return", "www.example.com\r/etc/passwd", "http://www.example.com%0D/etc/passwd"),
            ("escape and tab", "www.example.com\x1b[2J\tx", "http://www.example.com%1B[2J%09x"),
            ("vertical tab", "www.example.com\x0bfile:///etc/passwd", "http://www.example.com%0Bfile:///etc/passwd"),
        ]
        for label, clipboard, expected in rows:
            with self.case(label):
                other.activate()
                self.desktop.set_clipboard(clipboard)
                bar.summon()
                opened = bar.search("", shift=True)
                self.assertEqual([[expected]], opened)
                for args in opened:
                    for arg in args:
                        self.assertFalse(any(ord(c) < 0x20 or ord(c) == 0x7F for c in arg), repr(arg))

    def test_a_hundred_megabytes_are_not_read_whole(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        line = "".join(chr(0x21 + i % 90) for i in range(1000))
        text = "huge clipboard " + (line * (100 * MB // len(line) + 1))[:100 * MB - 15]
        self.desktop.set_clipboard(text)

        pid = bar.process.pid
        before_rss, before_peak = rss_kib(pid), peak_rss_kib(pid)
        started = time.monotonic()
        bar.summon()
        shown = bar.text()
        elapsed = time.monotonic() - started
        peak = peak_rss_kib(pid)
        figure(f"100 MB clipboard: box filled after {elapsed:.2f} s with {len(shown)} characters; the bar's "
               f"peak memory {before_peak // 1024} MiB before, {peak // 1024} MiB after "
               f"(resident {before_rss // 1024} MiB before the summon)")
        self.assertEqual(text[:BOX], shown, "the box shows the clipboard's start, as much as it holds")
        # Read whole, the text alone would take a hundred megabytes (three hundred as the toolkit
        # converts it); the box needs a fraction of one.
        self.assertLess(peak - before_rss, 50 * 1024, "the bar's memory grew by more than 50 MiB")

        # The owner is not left hanging: another program still reads the clipboard whole.
        self.assertEqual(100 * MB, len(read_clipboard_again_and_again(self.desktop)))
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
        bar.summon()
        self.assertEqual(text[:BOX], bar.text())

    def test_owner_that_never_sends_the_text(self):
        # It answers what it offers (text), then never sends it: the bar must not wait for it.
        bar = self.start_bar()
        other = self.desktop.open_window()
        self.desktop.set_clipboard(None)
        owner = self.desktop.spawn([x11.XCLIENT, "mute-clipboard"], name="mute clipboard owner",
                                   stdout=subprocess.PIPE)
        output = LineReader(owner.popen.stdout)
        output.wait_for(lambda line: line == "owner", "the mute owner to take the clipboard")

        for summon in range(2):
            other.activate()
            started = time.monotonic()
            bar.summon()
            shown = bar.text()
            figure(f"clipboard owner that never sends the text, summon {summon + 1}: bar shown and its box "
                   f"read back after {time.monotonic() - started:.2f} s")
            self.assertEqual("", shown)
            self.desktop.type("typed at once")
            self.assertEqual("typed at once", bar.text())
            self.desktop.key("Escape")
            bar.wait_hidden()
        self.assertTrue(any(line.startswith("asked ") for line in output.snapshot()),
                        "the bar never asked the owner for its text")

    def test_clipboard_holding_only_an_image(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        self.desktop.set_clipboard("earlier text")
        bar.summon()
        self.assertEqual("earlier text", bar.text())
        self.desktop.key("Escape")
        bar.wait_hidden()

        image = self.desktop.path("cwd", "red.png")
        with open(image, "wb") as f:
            f.write(tiny_png())
        self.desktop.set_clipboard(None)
        owner = Process(["xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", image],
                        self.desktop.env, "image clipboard owner")
        self.addCleanup(owner.stop)

        def targets():
            done = subprocess.run(["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                                  env=self.desktop.env, capture_output=True, timeout=30)
            return done.stdout.decode().split()
        wait_until(lambda: "image/png" in targets(), "the image on the clipboard")
        self.assertNotIn("UTF8_STRING", targets())

        other.activate()
        started = time.monotonic()
        bar.summon()
        self.assertEqual("", bar.text(), "the box empties when the clipboard holds no text")
        figure(f"image-only clipboard: bar shown with an empty box after {time.monotonic() - started:.2f} s")
        self.desktop.type("typed after")
        self.assertEqual("typed after", bar.text())

    def test_clipboard_owner_that_never_answers(self):
        # A frozen program holding the clipboard: the bar must not wait for it (the toolkit alone
        # waits five seconds per question, three questions for a text).
        bar = self.start_bar()
        other = self.desktop.open_window()
        self.desktop.set_clipboard("text of a program about to freeze")
        owner = self.desktop.clipboard_owner
        os.kill(owner.popen.pid, signal.SIGSTOP)
        self.addCleanup(lambda: owner.alive() and os.kill(owner.popen.pid, signal.SIGCONT))

        other.activate()
        started = time.monotonic()
        bar.summon()
        shown = bar.text()
        figure(f"clipboard owner frozen: bar shown and focused after {time.monotonic() - started:.2f} s")
        self.assertEqual("", shown, "the box empties when the clipboard's owner does not answer")
        self.desktop.type("typed at once")
        self.assertEqual("typed at once", bar.text())
        self.assertTrue(owner.alive(), "the owner was still there, frozen, the whole time")

        # Once it runs again, the next summon reads its text.
        os.kill(owner.popen.pid, signal.SIGCONT)
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
        bar.summon()
        self.assertEqual("text of a program about to freeze", bar.text())


if __name__ == "__main__":
    unittest.main()
