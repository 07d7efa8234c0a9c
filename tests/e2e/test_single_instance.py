"""One bar per session: a further start wakes the running one and leaves nothing of its own."""

import subprocess

from harness import BAR_TITLE_RE, Bar, E2ETestCase, wait_until


class SingleInstanceTest(E2ETestCase):

    def test_second_start_activates_the_first(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.key("Escape")
        bar.wait_hidden()

        self.desktop.set_clipboard("from the clipboard")
        other.activate()
        second = bar.start_another()
        try:
            second.wait()
        except subprocess.TimeoutExpired:
            self.fail("the second start did not end")
        bar.wait_shown()
        bar.wait_focused()
        self.assertEqual("from the clipboard", bar.text())
        self.assertEqual([bar.wid], self.desktop.find_windows(BAR_TITLE_RE))
        self.assertTrue(bar.alive())

    def test_second_start_with_a_startup_id_hands_it_on(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        self.desktop.key("Escape")
        bar.wait_hidden()

        other.activate()
        startup_id = "quillet-e2e-launcher-42"
        # Started as a launcher starts a program: with the id of its startup notification.
        env = dict(self.desktop.env, DESKTOP_STARTUP_ID=startup_id)
        done = subprocess.run([bar.exe], env=env, cwd=self.desktop.path("cwd"), timeout=60, capture_output=True)
        self.assertEqual(0, done.returncode, done.stderr)
        bar.wait_shown()
        bar.wait_focused()
        # The window carries the id of the start that brought it up, as the window manager reads it.
        self.assertIn(f'"{startup_id}"', self.desktop.run(["xprop", "-id", str(bar.wid), "_NET_STARTUP_ID"]))

    def test_twenty_starts_at_once_leave_one(self):
        appdir = self.make_appdir()
        bars = [Bar(self.desktop, appdir) for _ in range(20)]
        for each in bars:
            each.start(wait_shown=False)

        def one_left():
            alive = [each for each in bars if each.alive()]
            return alive if len(alive) <= 1 else None

        alive = wait_until(one_left, "all but one start to end", timeout=120)
        self.assertEqual(1, len(alive), "no copy kept running")
        survivor = alive[0]
        survivor.wait_shown()
        self.assertEqual(1, len(self.desktop.find_windows(BAR_TITLE_RE)), "bar windows")
        self.assertEqual(" Quillet (Win + S)", survivor.title())
        # The survivor is a working bar: its hotkey summons it.
        self.desktop.open_window()
        survivor.summon()
