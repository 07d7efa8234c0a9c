"""One bar per session: a further start of quillet.exe wakes the running one and ends."""

import subprocess

from wine_harness import BAR_TITLE_RE, WineTestCase


class WinSingleInstanceTest(WineTestCase):

    def test_second_start_wakes_the_first(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.key("Escape")
        bar.wait_hidden()

        self.desktop.set_clipboard("from the clipboard")
        other.activate()
        second = bar.start_another()
        try:
            self.assertEqual(0, second.wait(), "the second start's exit status")
        except subprocess.TimeoutExpired:
            self.fail("the second start did not end")
        bar.wait_shown()
        bar.take_keyboard()
        bar.wait_text("from the clipboard")
        bars = self.desktop.windows(BAR_TITLE_RE)
        self.assertEqual([bar.hwnd], [w["hwnd"] for w in bars], "one bar window")
        self.assertTrue(bar.alive())
