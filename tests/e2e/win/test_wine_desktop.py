"""The Wine test desktop itself, which every scenario of the bar relies on: Win+S is held by the
stand-in Windows Search from the start, a registered hotkey reaches its program (the stand-in's
hidden window among them) while another Wine window has the focus, and Wine's shell hands web
addresses to the recording browser."""

from desktops.wine import MOD_ALT, MOD_SHIFT, MOD_WIN, OtherWindow, WineTestCase, wait_until

VK_S = 0x53
VK_J = 0x4A


class WineDesktopTest(WineTestCase):

    needs_bar = False

    def test_hotkey_reaches_its_program_while_another_wine_window_has_the_focus(self):
        taken = self.desktop.open_window("Too late", hotkey=(MOD_WIN, VK_S))
        self.assertIn("hotkey refused", " ".join(taken.lines()), "Win+S was free at the start of the test")
        listener = self.desktop.open_window("Listener", hotkey=(MOD_ALT | MOD_SHIFT, VK_J))
        self.assertNotIn("hotkey refused", " ".join(listener.lines()))
        self.desktop.open_window("Notes")

        for hotkey, holder in (("alt+shift+j", listener), ("super+s", self.desktop.search)):
            with self.case(hotkey):
                self.desktop.key(hotkey)
                wait_until(lambda: holder.presses() == 1, "the hotkey to reach its program")
                self.desktop.key(hotkey)
                wait_until(lambda: holder.presses() == 2, "the second press")

    def test_shell_hands_web_addresses_to_the_browser(self):
        # Wine's shell puts a final "/" after a bare host.
        cases = [
            ("https://www.example.org/search?q=C%23%20tutorial&x=1", "https://www.example.org/search?q=C%23%20tutorial&x=1"),
            ("http://abc", "http://abc/"),
        ]
        for number, (target, expected) in enumerate(cases):
            with self.case(target):
                before = len(self.desktop.opened())
                window = OtherWindow(self.desktop, f"Opener {number}", target=target)
                opened = wait_until(lambda: self.desktop.opened()[before:] or None, "the browser to be asked")
                self.assertEqual([[expected]], opened)
                self.assertTrue(any(line.startswith("opened ") and int(line.split()[1]) > 32
                                    for line in window.lines()), window.lines())
                window.process.stop()
