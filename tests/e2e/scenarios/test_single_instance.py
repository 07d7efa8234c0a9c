"""One bar per session: a further start wakes the running one and leaves nothing of its own."""

import subprocess

from desktops.case import UserTestCase
from desktops.common import wait_until


class SingleInstanceTest(UserTestCase):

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
        bar.wait_summoned()
        bar.wait_text("from the clipboard")
        self.assertEqual(1, bar.windows(), "one bar window")
        self.assertTrue(bar.alive())

    def test_twenty_starts_at_once_leave_one(self):
        appdir = self.make_appdir()
        bars = [self.driver().Bar(self.desktop, appdir) for _ in range(20)]
        for each in bars:
            each.start(wait_shown=False)

        def one_left():
            alive = [each for each in bars if each.alive()]
            return alive if len(alive) <= 1 else None

        alive = wait_until(one_left, "all but one start to end", timeout=120)
        self.assertEqual(1, len(alive), "no copy kept running")
        survivor = alive[0]
        survivor.wait_shown()
        self.assertEqual(1, survivor.windows(), "bar windows")
        self.assertEqual(f" Quillet ({self.desktop.HOTKEY_NAME})", survivor.title())
        # The survivor is a working bar: its hotkey summons it.
        self.desktop.open_window()
        survivor.summon()
