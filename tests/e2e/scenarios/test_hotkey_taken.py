"""Another program holds Win+S when the bar starts, as Windows Search does on every current
Windows and GNOME does with Super+S: the bar listens on Alt+Shift+S instead and says so without a
box, in its caption, its welcome step and Options, where OK makes it the user's choice."""

from desktops.case import UserTestCase
from desktops.common import wait_until

FALLBACK = ("Win + S is taken by another program: Quillet uses Alt + Shift + S instead. "
            "Press F1, Options to choose another.")


class HotkeyTakenTest(UserTestCase):

    def test_a_taken_hotkey_gives_the_first_free_fallback_and_says_so(self):
        self.desktop.start_screen_reader()
        # (On the Windows desktop the stand-in Windows Search holds it already.)
        holder = self.desktop.hold_hotkey("s")
        bar = self.start_bar()

        with self.case("the start"):
            self.assertEqual(" Quillet (Alt + Shift + S)", bar.title())
            bar.click_caption()
            bar.wait_text(FALLBACK, "the welcome step naming the fallback")
            self.assertEqual([], self.desktop.dialogs("Quillet"), "no message box")

        with self.case("the fallback summons the bar"):
            self.desktop.key("Escape")
            bar.wait_hidden()
            other = self.desktop.open_window()
            bar.summon("alt+shift+s")

        with self.case("Options shows it, OK confirms it"):
            bar.open_menu_item("o")
            options = self.desktop.wait_dialog("Options", "the Options dialog")
            options.wait_label("Alt + Shift + S")
            self.desktop.key("Return")
            options.wait_closed()
            bar.sync()
            self.assertEqual(" Quillet (Alt + Shift + S)", bar.title())
            self.assertEqual([], self.desktop.dialogs("Quillet"), "no warning box")

        with self.case("Win+S still belongs to the other program"):
            bar.click_caption()
            self.desktop.key("Escape")
            bar.wait_hidden()
            other.activate()
            before = holder.presses()
            self.desktop.key("super+s")
            wait_until(lambda: holder.presses() > before, "Win+S to reach the program holding it")
            bar.sync()
            self.assertFalse(bar.shown())
