"""The bar's own keys: what stops the welcome ticker, and Ctrl+A."""

import time

from desktops.x11 import E2ETestCase

WELCOME = "Welcome to Quillet! Enter a query at any time."
TICK = 3.0  # seconds between two steps of the welcome ticker


class KeysTest(E2ETestCase):

    def assert_ticker_stopped(self, bar, text):
        # Longer than one step of the ticker: a running ticker would have replaced the text.
        time.sleep(TICK + 1.0)
        self.assertEqual(text, bar.text())

    def test_a_typed_letter_replaces_the_welcome_and_stops_the_ticker(self):
        bar = self.start_bar()
        bar.wait_focused()
        self.desktop.type("w")
        self.assertEqual("w", bar.text())
        self.assert_ticker_stopped(bar, "w")

    def test_f1_during_the_ticker_empties_the_box_and_stops_it(self):
        bar = self.start_bar()
        self.assertEqual(WELCOME, bar.text())
        self.desktop.key("F1")
        self.desktop.sync(bar.wid)
        self.desktop.key("Escape")  # closes the menu only
        self.desktop.sync(bar.wid)
        self.assertTrue(bar.shown())
        self.assertEqual("", bar.text())
        self.assert_ticker_stopped(bar, "")

    def test_only_ctrl_a_selects_all(self):
        bar = self.start_bar()
        bar.summon()  # stops the ticker
        cases = [
            ("ctrl+a", lambda text: text == "x"),
            ("ctrl+shift+a", lambda text: text.startswith("ab") and text.endswith("xc")),
            ("alt+a", lambda text: text.startswith("ab") and text.endswith("xc")),
        ]
        for combination, expected in cases:
            with self.case(combination):
                # The box is empty, or fully selected by the last reading: "abc" replaces it.
                self.desktop.type("abc")
                self.desktop.key("Left", combination)
                self.desktop.type("x")
                text = bar.text()
                self.assertTrue(expected(text), f"{combination} after 'ab|c' then 'x' gave {text!r}")
