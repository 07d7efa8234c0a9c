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

    def test_name_held_by_another_program_is_said(self):
        # Another program's event object named "Quillet": no copy of the bar will ever answer, so
        # the start says why it ends instead of waiting and ending in silence.
        self.desktop.open_window("Holder", hold_event="Quillet")
        bar = self.start_bar(wait_shown=False)
        box = self.desktop.wait_window(r"^Quillet$", "the message box of the refused start")
        texts = [child["text"] for child in box["children"]]
        self.assertTrue(any(t.startswith("Quillet was not started: the name \"Quillet\" is held by another program")
                            for t in texts), texts)
        self.assertEqual([], self.desktop.windows(BAR_TITLE_RE), "no bar")
        self.desktop.key("Return")
        self.assertEqual(1, bar.wait_exit())
