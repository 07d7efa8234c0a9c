"""quillet.exe's first start in an empty AppDir: the bar, its caption, size and place, the welcome
ticker, and Esc hiding it."""

import os
import time

from desktops.x11 import SCREEN_H, SCREEN_W
from desktops.wine import WineTestCase

TICKER = [
    "Welcome to Quillet! Enter a query at any time.",
    "Your hotkey is: (Win + S)",
    "Hit F1 to change search engines or access menu.",
    "Quillet has saved you 0 sec",
    "Hit ESC to hide Quillet.",
    "Program hiding in 5 seconds...",
]

WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080


class WinFirstStartTest(WineTestCase):

    def test_first_start_shows_the_bar_and_walks_the_ticker(self):
        started = time.monotonic()
        bar = self.start_bar()

        window = bar.window()
        self.assertEqual(" Quillet (Win + S)", window["text"])
        self.assertEqual([322, 28], window["client"], "client area of the bar")
        for label, ok in [("a caption", window["style"] & WS_CAPTION == WS_CAPTION),
                          ("no system menu", not window["style"] & WS_SYSMENU),
                          ("a tool window", window["exstyle"] & WS_EX_TOOLWINDOW),
                          ("always on top", window["exstyle"] & WS_EX_TOPMOST)]:
            with self.subTest(label):
                self.assertTrue(ok, window)
        x, y, w, h = window["rect"]
        self.assertLessEqual(abs(x + w / 2 - SCREEN_W / 2), 1, f"centred across: {window['rect']}")
        self.assertLessEqual(abs(y + h / 2 - SCREEN_H / 2), 1, f"centred down: {window['rect']}")
        bar.wait_focused()

        seen = []
        while True:
            window = bar.window()
            if not window["visible"]:
                break
            text = [c for c in window["children"] if c["class"].lower() == "edit"][0]["text"]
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
        self.assertFalse(os.path.exists(bar.file("settings.ini")), "nothing is written before the end")
        self.assertFalse(os.path.exists(bar.file("history.dat")), "nothing is written before the end")

        # The ticker ended with an empty box; the hotkey brings it back as it is (empty clipboard).
        self.desktop.open_window()
        bar.summon()
        bar.wait_text("")

    def test_escape_hides_the_bar_and_the_hotkey_brings_it_back(self):
        bar = self.start_bar()
        bar.wait_focused()
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.assertTrue(bar.alive(), "Esc ended the program")

        self.desktop.open_window()
        bar.summon()
        # The hotkey stopped the ticker: whatever step it showed stays (or the empty clipboard).
        self.assertIn(bar.text(), TICKER + [""])
