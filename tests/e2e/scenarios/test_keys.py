"""The bar's own keys: what stops the welcome ticker, and Ctrl+A; the hotkey held down."""

import time

from desktops.case import UserTestCase

WELCOME = "Welcome to Quillet! Enter a query at any time."
TICK = 3.0  # seconds between two steps of the welcome ticker


class KeysTest(UserTestCase):

    def test_a_held_hotkey_summons_once(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
        self.desktop.set_clipboard("before the hold")
        self.desktop.hold_keys(self.desktop.HOTKEY)
        try:
            # The box is not read while the key is down (on X11 the hotkey's grab takes every key):
            # the summon asked for the clipboard before its window came up, so the copy below
            # comes after that answer.
            bar.wait_shown()
            # Another copy while the key repeats: a summon at a repeat would fill the box with it.
            self.desktop.set_clipboard("copied during the hold")
            time.sleep(2.0)
        finally:
            self.desktop.release_keys(self.desktop.HOTKEY)
        bar.sync()
        self.assertEqual("before the hold", bar.text())

    def assert_ticker_stopped(self, bar, text):
        # Longer than one step of the ticker: a running ticker would have replaced the text.
        time.sleep(TICK + 1.0)
        self.assertEqual(text, bar.text())

    def test_a_typed_letter_replaces_the_welcome_and_stops_the_ticker(self):
        bar = self.start_bar()
        bar.click_caption()
        bar.type("w")
        self.assertEqual("w", bar.text())
        self.assert_ticker_stopped(bar, "w")

    def test_f1_during_the_ticker_empties_the_box_and_stops_it(self):
        bar = self.start_bar()
        bar.click_caption()
        bar.wait_text(WELCOME)
        bar.drop_menu()
        self.desktop.key("Escape")  # closes the menu only
        bar.wait_menu_closed()
        bar.sync()
        self.assertTrue(bar.shown())
        bar.wait_text("")
        self.assert_ticker_stopped(bar, "")

    def test_only_ctrl_a_selects_all(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()  # stops the ticker
        cases = [
            ("ctrl+a", lambda text: text == "x"),
            ("ctrl+shift+a", lambda text: text.startswith("ab") and text.endswith("xc")),
            ("alt+a", lambda text: text.startswith("ab") and text.endswith("xc")),
        ]
        for combination, expected in cases:
            with self.case(combination):
                other.activate()
                bar.summon()
                # Whatever the box holds, selected with keys that type nothing: "abc" replaces it.
                self.desktop.key("End", "shift+Home")
                bar.type("abc")
                self.desktop.key("Left", combination)
                self.desktop.type("x")
                bar.sync()
                text = bar.text()
                self.assertTrue(expected(text), f"{combination} after 'ab|c' then 'x' gave {text!r}")
