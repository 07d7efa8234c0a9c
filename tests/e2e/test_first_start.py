"""A first start in an empty AppDir, left alone: the bar, its caption and the welcome ticker."""

import os
import time

from desktops.x11 import SCREEN_H, SCREEN_W, E2ETestCase

TICKER = [
    "Welcome to Quillet! Enter a query at any time.",
    "Your hotkey is: (Win + S)",
    "Hit F1 to change search engines or access menu.",
    "Quillet has saved you 0 sec",
    "Hit ESC to hide Quillet.",
    "Program hiding in 5 seconds...",
]


def centred(info):
    """The window sits in the middle of the screen. On X11 a program learns the size of the
    window manager's frame only after its first showing, so it may centre its client area where
    the frame will go: the window counts as centred within the frame's thickness."""
    left, right, top, bottom = info["frame"]
    slack = max(left, right, top, bottom, 1)
    cx = info["x"] - left + (left + info["w"] + right) / 2
    cy = info["y"] - top + (top + info["h"] + bottom) / 2
    return abs(cx - SCREEN_W / 2) <= slack and abs(cy - SCREEN_H / 2) <= slack


class FirstStartTest(E2ETestCase):

    def test_first_start_shows_the_bar_and_walks_the_ticker(self):
        started = time.monotonic()
        bar = self.start_bar()

        self.assertEqual(" Quillet (Win + S)", bar.title())
        info = bar.info()
        self.assertEqual((322, 28), (info["w"], info["h"]), "client area of the bar")
        self.assertTrue(centred(info), f"bar not centred on the {SCREEN_W}x{SCREEN_H} screen: {info}")
        bar.wait_focused()

        # Read the box until the bar hides by itself. Reading selects the text with keys that type
        # nothing, which the ticker ignores.
        seen = []
        while bar.shown():
            if self.desktop.focused_window() != bar.wid:
                if not bar.shown():
                    break
                self.fail("the bar lost the focus while the ticker ran")
            text = self.desktop.read_focused_text(bar.wid)
            if not seen or seen[-1] != text:
                seen.append(text)
            time.sleep(0.3)
        hidden_after = time.monotonic() - started

        # The last read may catch the box emptied just before the bar hid.
        if seen and seen[-1] == "":
            seen.pop()
        self.assertEqual(TICKER, seen)
        # Timers never fire early: the bar cannot have hidden before its announced 23 s.
        self.assertGreaterEqual(hidden_after, 22.0)
        self.assertTrue(bar.alive(), "the program ended instead of hiding")
        # Nothing is written before the program ends.
        self.assertFalse(os.path.exists(bar.file("settings.ini")))
        self.assertFalse(os.path.exists(bar.file("history.dat")))

        # The ticker ended with an empty box; the hotkey brings it back as it is (empty clipboard).
        self.desktop.open_window()
        bar.summon()
        self.assertEqual("", bar.text())
