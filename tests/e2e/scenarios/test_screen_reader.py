"""The bar and its dialogs as a screen reader hears them: AT-SPI on X11, the accessibility
API's objects (WM_GETOBJECT) on Windows. Every control a person has to find has a name they would
say, and the engine button's name follows the engine."""

from desktops.case import UserTestCase

ENGINE = "{} Search (Click or press F1 to change)"

# (what, role, name). A role of None: any. A role of a standard control is the toolkit's: checked where the desktop's
# screen reader hears it (Desktop.STANDARD_ROLES); the bar's own controls say theirs everywhere.
BAR = [
    ("the search box", "text", "Search"),
    ("the engine button", "push button", ENGINE.format("Google")),
]
OPTIONS = [
    ("the key list", "combo box", "Key"),
    ("the spin box", "spin button", "seconds saved per search"),
    ("the history link", "link", "Clear History"),
    ("the engines link", "link", "Click to edit your own custom search engines"),
]
ABOUT = [
    ("the home page link", "link", "https://quillet.example.org/"),
    ("the product page link", "link", "https://quillet.example.org/bar/"),
    # The Linux face makes the picture a button, the Windows face a link: the name is what is heard.
    ("the donation picture", None, "Donate"),
]
# (menu accelerator, caption, what is heard there)
DIALOGS = [("o", "Options", OPTIONS), ("a", "About", ABOUT)]
STANDARD = {"combo box", "spin button"}


class ScreenReaderTest(UserTestCase):

    def assert_spoken(self, window, rows):
        for what, role, name in rows:
            with self.case(what):
                if role in STANDARD and not self.desktop.STANDARD_ROLES:
                    role = None
                self.desktop.wait_spoken(window, role, name)

    def test_every_control_has_a_name_a_person_would_say(self):
        self.desktop.start_screen_reader()
        bar = self.start_bar()
        title = bar.title()
        self.assert_spoken(title, BAR)

        for mnemonic, caption, rows in DIALOGS:
            bar.click_caption()
            bar.open_menu_item(mnemonic)
            dialog = self.desktop.wait_dialog(caption, f"the {caption} dialog")
            self.assert_spoken(caption, rows)
            self.desktop.key("Escape")
            dialog.wait_closed()

        # Yahoo, the menu's second item, chosen with the keyboard: the button is now called after it.
        bar.click_caption()
        bar.choose_menu_entry(2)
        self.assert_spoken(title, [("the engine button, renamed", "push button", ENGINE.format("Yahoo!"))])
