"""Another program holds Win+S when the bar starts: the bar says so without a box, in its welcome
step and in Options, and a combination chosen there works at once."""

from desktops.case import UserTestCase
from desktops.common import wait_until

TAKEN = "Your hotkey (Win + S) is taken by another program: press F1, Options to choose another."


class HotkeyTakenTest(UserTestCase):

    def test_a_taken_hotkey_is_told_and_another_one_can_be_chosen(self):
        self.desktop.start_screen_reader()
        holder = self.desktop.hold_hotkey("s")
        bar = self.start_bar()

        with self.case("the start"):
            self.assertEqual(" Quillet (Win + S)", bar.title())
            bar.click_caption()
            bar.wait_text(TAKEN, "the welcome step naming the taken hotkey")
            self.assertEqual([], self.desktop.dialogs("Quillet"), "no message box")

        with self.case("Options names it taken"):
            bar.open_menu_item("o")
            options = self.desktop.wait_dialog("Options", "the Options dialog")
            options.wait_label("Win + S (taken by another program)")
            # Key Q (Alt+K, q): a combination nobody holds; OK.
            self.desktop.key("alt+k", "q")
            options.sync()
            options.wait_label("Win + Q")
            self.desktop.key("Return")
            options.wait_closed()
            wait_until(lambda: bar.title() == " Quillet (Win + Q)", "the new caption")
            self.assertEqual([], self.desktop.dialogs("Quillet"), "no warning box")

        with self.case("the new hotkey works"):
            bar.click_caption()
            self.desktop.key("Escape")
            bar.wait_hidden()
            other = self.desktop.open_window()
            bar.summon("super+q")
            bar.click_caption()
            self.desktop.key("Escape")
            bar.wait_hidden()
            # Win+S still belongs to the other program.
            other.activate()
            before = holder.presses()
            self.desktop.key("super+s")
            wait_until(lambda: holder.presses() > before, "Win+S to reach the program holding it")
            bar.sync()
            self.assertFalse(bar.shown())
