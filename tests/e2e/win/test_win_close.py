"""Closing the bar only hides it; the program ends only through Exit, after its confirmation."""

import os

from wine_harness import BAR_TITLE_RE, WineTestCase


class WinCloseTest(WineTestCase):

    def test_alt_f4_hides_the_bar(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.key("alt+F4")
        bar.wait_hidden()
        self.assertTrue(bar.alive(), "the program ended")
        other.activate()
        bar.summon()  # the hotkey still works
        self.assertFalse(os.path.exists(bar.file("settings.ini")), "a hide saves nothing")
        self.assertFalse(os.path.exists(bar.file("history.dat")), "a hide saves nothing")

    def test_exit_asks_first(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        bar.search("kept in memory")
        # The search itself is on disk at once: its history entry and the counters.
        self.assertEqual(b"kept in memory\r\n", bar.read("history.dat"))
        after_search = bar.read("settings.ini")
        self.assertIn(b"numSearches=1", after_search)

        # Cancel (Esc) leaves everything as it was.
        other.activate()
        bar.summon()
        self.assertIsNone(bar.exit(confirm=False))
        self.assertTrue(bar.alive())
        self.assertEqual(after_search, bar.read("settings.ini"), "a cancelled exit writes nothing")
        self.assertEqual(b"kept in memory\r\n", bar.read("history.dat"))
        other.activate()
        bar.summon()
        self.desktop.key("Up")
        bar.wait_text("kept in memory")

        # OK (Enter) saves the history and the settings and ends the program.
        self.assertEqual(0, bar.exit())
        self.assertEqual(b"kept in memory\r\n", bar.read("history.dat"))
        self.assertTrue(os.path.exists(bar.file("settings.ini")))
        self.assertEqual([], self.desktop.windows(BAR_TITLE_RE))
