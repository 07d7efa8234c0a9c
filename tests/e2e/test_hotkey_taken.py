"""Another program holds Super+S when the bar starts: the bar says so without a box, in its welcome
step and in Options, and a combination chosen there works at once."""

from desktops.x11 import E2ETestCase, wait_until

TAKEN = "Your hotkey (Win + S) is taken by another program: press F1, Options to choose another."


class HotkeyTakenTest(E2ETestCase):

    def test_a_taken_hotkey_is_told_and_another_one_can_be_chosen(self):
        self.desktop.start_accessibility()
        holder = self.desktop.hold_hotkey("s")
        bar = self.start_bar()

        with self.case("the start"):
            self.assertEqual(" Quillet (Win + S)", bar.title())
            wait_until(lambda: bar.text() == TAKEN, "the welcome step naming the taken hotkey")
            self.assertEqual([], self.desktop.find_windows("^Quillet$", visible=True), "no message box")

        with self.case("Options names it taken"):
            bar.open_menu_item("o")
            options = self.desktop.wait_windows("^Options$", "the Options dialog")[0]
            self.assert_spoken("Options", "label", "Win + S (taken by another program)")
            # Key Q (Alt+K, q): a combination nobody holds; OK.
            self.desktop.key("alt+k", "q")
            self.desktop.sync(options)
            self.assert_spoken("Options", "label", "Win + Q")
            self.desktop.key("Return")
            wait_until(lambda: not self.desktop.viewable(options), "the Options dialog to close")
            wait_until(lambda: bar.title() == " Quillet (Win + Q)", "the new caption")
            self.assertEqual([], self.desktop.find_windows("^Quillet$", visible=True), "no warning box")

        with self.case("the new hotkey works"):
            self.desktop.key("Escape")
            bar.wait_hidden()
            other = self.desktop.open_window()
            bar.summon("super+q")
            self.desktop.key("Escape")
            bar.wait_hidden()
            # Super+S still belongs to the other program.
            other.activate()
            before = holder.key_count()
            self.desktop.key("super+s")
            wait_until(lambda: holder.key_count() > before, "Super+S to reach the program holding it")
            self.desktop.sync(bar.wid)
            self.assertFalse(bar.shown())
