"""Closing the bar only hides it; the program ends only through the confirmed Exit."""

import os

from harness import BAR_TITLE_RE, E2ETestCase, parse_profile, wait_until


class CloseTest(E2ETestCase):

    def test_close_hides_the_bar(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        ways = [
            ("Alt+F4", lambda: self.desktop.key("alt+F4")),
            ("the window manager's close", lambda: self.desktop.wm_close(bar.wid)),
        ]
        for label, close in ways:
            with self.case(label):
                close()
                bar.wait_hidden()
                self.desktop.sync(bar.wid)
                self.assertTrue(bar.alive(), "the program ended")
                other.activate()
                bar.summon()  # the hotkey still works
        self.assertFalse(os.path.exists(bar.file("settings.ini")), "a hide saves nothing")
        self.assertFalse(os.path.exists(bar.file("history.dat")), "a hide saves nothing")

    def test_caption_asks_for_no_close_button(self):
        # The window manager is told which functions the bar has: moving, no closing. Some window
        # managers (openbox among them) draw a close button anyway; closing then only hides.
        bar = self.start_bar()
        hints = self.desktop.motif_hints(bar.wid)
        self.assertIsNotNone(hints, "the bar sets no _MOTIF_WM_HINTS")
        mwm_hints_functions, mwm_func_all, mwm_func_move, mwm_func_close = 0x1, 0x1, 0x4, 0x20
        flags, functions = hints[0], hints[1]
        self.assertTrue(flags & mwm_hints_functions, f"the hints name no functions: {hints}")
        self.assertFalse(functions & mwm_func_all, f"all functions offered: {hints}")
        self.assertTrue(functions & mwm_func_move, f"the bar cannot be moved: {hints}")
        self.assertFalse(functions & mwm_func_close, f"the bar offers a close function: {hints}")

    def test_exit_cancelled_changes_nothing(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        bar.search("kept in memory")
        # The search itself is on disk at once: its history entry and the counters.
        self.assertEqual(b"kept in memory\r\n", bar.read("history.dat"))
        after_search = bar.read("settings.ini")
        self.assertIn(b"numSearches=1", after_search)
        bar.summon()
        self.assertIsNone(bar.exit(confirm=False))
        self.desktop.sync(bar.wid)
        self.assertTrue(bar.alive())
        self.assertEqual(after_search, bar.read("settings.ini"), "a cancelled exit saves nothing")
        self.assertEqual(b"kept in memory\r\n", bar.read("history.dat"))
        other.activate()
        bar.summon()
        self.desktop.key("Up")
        self.assertEqual("kept in memory", bar.text())

    def test_exit_confirmed_saves_and_ends(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        bar.search("saved at exit")
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertEqual(b"saved at exit\r\n", bar.read("history.dat"))
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("1", values.get("numSearches"))
        self.assertTrue(os.path.exists(
            self.desktop.path("home", ".config", "autostart", "QuilletBar.desktop")))
        self.assertEqual([], self.desktop.find_windows(BAR_TITLE_RE))
        # The hotkey was released: Super+S reaches the focused window again.
        other.activate()
        before = other.key_count()
        self.desktop.key("super+s")
        wait_until(lambda: other.keys_since(before), "Super+S to reach the other window")
