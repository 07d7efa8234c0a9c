"""The Wine test desktop itself, which every scenario of the bar relies on: a registered hotkey
reaches its program while another Wine window has the focus, and Wine's shell hands web
addresses to the recording browser."""

from desktops.wine import OtherWindow, WineTestCase, wait_until

MOD_WIN = 0x0008
VK_S = 0x53


class WineDesktopTest(WineTestCase):

    needs_bar = False

    def test_hotkey_reaches_its_program_while_another_wine_window_has_the_focus(self):
        listener = self.desktop.open_window("Listener", hotkey=(MOD_WIN, VK_S))
        self.assertNotIn("hotkey refused", " ".join(listener.lines()))
        self.desktop.open_window("Notes")

        self.desktop.key("super+s")
        wait_until(lambda: "hotkey 0" in listener.lines(), "the hotkey to reach the listener")
        self.desktop.key("super+s")
        wait_until(lambda: listener.lines().count("hotkey 0") == 2, "the second press")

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
