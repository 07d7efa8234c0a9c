"""A hostile clipboard when the hotkey fills the box from it: ten megabytes of text, nothing but an
image, an owner that never answers. The box shows the text (or becomes empty) and the bar goes on
answering."""

import os
import signal
import struct
import subprocess
import time
import unittest
import zlib

from bar_figures import figure
from harness import E2ETestCase, Process, wait_until

MB = 1 << 20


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
