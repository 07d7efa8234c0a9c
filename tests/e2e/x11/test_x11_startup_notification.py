"""Startup notification: a launcher's DESKTOP_STARTUP_ID reaches the window the start brings up.
Only X desktops have it; Windows hands the foreground on instead."""

import subprocess

from desktops.x11 import E2ETestCase


class StartupNotificationTest(E2ETestCase):

    def test_second_start_with_a_startup_id_hands_it_on(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.click_caption()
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
