"""Closing the bar only hides it; the program ends only through Exit, after its confirmation."""

import os

from desktops.case import UserTestCase
from desktops.common import parse_profile, wait_until


class CloseTest(UserTestCase):

    def test_close_hides_the_bar(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        ways = [("Alt+F4", lambda: self.desktop.key("alt+F4"))]
        if self.desktop.WM_CLOSE_BUTTON:
            ways.append(("the window manager's close", bar.close_with_window_manager))
        for label, close in ways:
            with self.case(label):
                close()
                bar.wait_hidden()
                bar.sync()
                self.assertTrue(bar.alive(), "the program ended")
                other.activate()
                bar.summon()  # the hotkey still works
        self.assertFalse(os.path.exists(bar.file("settings.ini")), "a hide saves nothing")
        self.assertFalse(os.path.exists(bar.file("history.dat")), "a hide saves nothing")

    def test_exit_cancelled_changes_nothing(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        bar.search("kept in memory")
        # The search itself is on disk at once: its history entry and the counters.
        self.assertEqual(b"kept in memory\r\n", bar.read("history.dat"))
        after_search = bar.read("settings.ini")
        self.assertIn(b"numSearches=1", after_search)
        other.activate()
        bar.summon()
        self.assertIsNone(bar.exit(confirm=False))
        bar.sync()
        self.assertTrue(bar.alive())
        self.assertEqual(after_search, bar.read("settings.ini"), "a cancelled exit saves nothing")
        self.assertEqual(b"kept in memory\r\n", bar.read("history.dat"))
        other.activate()
        bar.summon()
        self.desktop.key("Up")
        bar.wait_text("kept in memory")

    def test_exit_confirmed_saves_and_ends(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        bar.search("saved at exit")
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertEqual(b"saved at exit\r\n", bar.read("history.dat"))
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("1", values.get("numSearches"))
        self.assertTrue(bar.starts_at_logon())
        self.assertEqual(0, bar.windows())
        # The hotkey was released: another program can take it, and it reaches that program.
        other.activate()
        holder = self.desktop.hold_first_hotkey()
        self.desktop.key(self.desktop.HOTKEY)
        wait_until(lambda: holder.presses(), f"{self.desktop.HOTKEY_NAME} to reach the other program")
