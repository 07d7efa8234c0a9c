"""The bar and its Options dialog as a screen reader reads them over AT-SPI."""

from harness import E2ETestCase, wait_until


class ScreenReaderTest(E2ETestCase):

    def spoken(self, window, role, name):
        wait_until(lambda: any(o["window"] == window and o["role"] == role and o["name"] == name
                               for o in self.desktop.accessible_objects("Quillet")),
                   f"a {role} named {name!r} in {window!r}")

    def test_every_control_has_a_name_a_person_would_say(self):
        self.desktop.start_accessibility()
        bar = self.start_bar()
        title = bar.title()
        with self.case("the bar"):
            self.spoken(title, "text", "Search")
            self.spoken(title, "push button", "Google Search (Click or press F1 to change)")
        with self.case("Options"):
            bar.open_menu_item("o")
            self.desktop.wait_dialog("^Options$", "the Options dialog")
            self.spoken("Options", "combo box", "Key")
            self.spoken("Options", "spin button", "seconds saved per search")
            self.spoken("Options", "link", "Clear History")
            self.spoken("Options", "link", "Click to edit your own custom search engines")
            self.desktop.key("Escape")
