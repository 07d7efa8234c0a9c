"""A first start in an empty AppDir: the bar, its caption, size and place, the welcome ticker, and
Esc hiding it."""

import os
import time

from desktops.case import UserTestCase

def ticker(desktop):
    return [
        "Welcome to Quillet! Enter a query at any time.",
        desktop.HOTKEY_STEP,
        "Hit F1 to change search engines or access menu.",
        "Quillet has saved you 0 sec",
        "Hit ESC to hide Quillet.",
        "Program hiding in 5 seconds...",
    ]


class FirstStartTest(UserTestCase):

    def test_first_start_shows_the_bar_and_walks_the_ticker(self):
        started = time.monotonic()
        bar = self.start_bar()

        self.assertEqual(f" Quillet ({self.desktop.HOTKEY_NAME})", bar.title())
        self.assertEqual((322, 28), tuple(bar.client_size()), "client area of the bar")
        self.assertTrue(bar.centred(), "the bar is not in the middle of the screen")
        bar.wait_focused()

        seen = bar.watch_text()
        hidden_after = time.monotonic() - started
        # The last read may catch the box emptied just before the bar hid.
        if seen and seen[-1] == "":
            seen.pop()
        self.assertEqual(ticker(self.desktop), seen)
        # Timers never fire early: the bar cannot have hidden before its announced 23 s.
        self.assertGreaterEqual(hidden_after, 22.0)
        self.assertTrue(bar.alive(), "the program ended instead of hiding")
        # Nothing is written before the program ends.
        self.assertFalse(os.path.exists(bar.file("settings.ini")))
        self.assertFalse(os.path.exists(bar.file("history.dat")))

        # The ticker ended with an empty box; the hotkey brings it back as it is (empty clipboard).
        self.desktop.open_window()
        bar.summon()
        bar.wait_text("")

    def test_escape_hides_the_bar_and_the_hotkey_brings_it_back(self):
        bar = self.start_bar()
        bar.click_caption()
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.assertTrue(bar.alive(), "Esc ended the program")

        self.desktop.open_window()
        bar.summon()
        # The hotkey stopped the ticker: whatever step it showed stays (or the empty clipboard).
        self.assertIn(bar.text(), ticker(self.desktop) + [""])
