"""The bar and its Options dialog as a screen reader reads them over AT-SPI, the Linux desktops'
accessibility bus. The Windows face's controls are standard Win32 controls whose names Windows
derives itself; what the Wine probe reads of them is checked by the shared scenarios."""

from desktops.x11 import E2ETestCase


class ScreenReaderTest(E2ETestCase):

    def test_every_control_has_a_name_a_person_would_say(self):
        self.desktop.start_accessibility()
        bar = self.start_bar()
        title = bar.title()
        with self.case("the bar"):
            self.assert_spoken(title, "text", "Search")
            self.assert_spoken(title, "push button", "Google Search (Click or press F1 to change)")
        with self.case("Options"):
            bar.open_menu_item("o")
            self.desktop.wait_windows("^Options$", "the Options dialog")
            self.assert_spoken("Options", "combo box", "Key")
            self.assert_spoken("Options", "spin button", "seconds saved per search")
            self.assert_spoken("Options", "link", "Clear History")
            self.assert_spoken("Options", "link", "Click to edit your own custom search engines")
            self.desktop.key("Escape")
