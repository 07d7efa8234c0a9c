"""Another Windows program holds Win+S when quillet.exe starts: the bar says so without a box, in
its welcome step and in Options, and a combination chosen there works at once."""

from desktops.wine import WineTestCase, wait_until

TAKEN = "Your hotkey (Win + S) is taken by another program: press F1, Options to choose another."
MOD_WIN = 0x0008
VK_S = 0x53


class WinHotkeyTakenTest(WineTestCase):

    def hotkey_line(self, text):
        wait_until(lambda: any(c["text"] == text for c in self.desktop.windows(r"^Options$")[0]["children"]),
                   f"the hotkey line to read {text!r}")

    def no_box(self):
        self.assertEqual([], self.desktop.windows(r"^Quillet$", visible=True), "no message box")

    def test_a_taken_hotkey_is_told_and_another_one_can_be_chosen(self):
        holder = self.desktop.open_window("Holder", hotkey=(MOD_WIN, VK_S))
        self.assertFalse([line for line in holder.lines() if line.startswith("hotkey refused")],
                         "set-up: the holder could not register Win+S")
        bar = self.start_bar()

        with self.case("the start"):
            self.assertEqual(" Quillet (Win + S)", bar.title())
            bar.wait_text(TAKEN, "the welcome step naming the taken hotkey")
            self.no_box()

        with self.case("Options names it taken"):
            bar.take_keyboard()
            bar.open_menu_item("o")
            options = self.desktop.wait_window(r"^Options$", "the Options dialog")
            self.desktop.wait_foreground(options["hwnd"], "the Options dialog")
            self.hotkey_line("Win + S (taken by another program)")
            self.desktop.key("alt+k", "q")
            self.hotkey_line("Win + Q")
            self.desktop.key("Return")
            wait_until(lambda: not self.desktop.windows(r"^Options$", visible=True), "the Options dialog to close")
            wait_until(lambda: bar.title() == " Quillet (Win + Q)", "the new caption")
            self.no_box()

        with self.case("the new hotkey works"):
            bar.click_caption()
            self.desktop.key("Escape")
            bar.wait_hidden()
            holder.activate()
            bar.summon("super+q")
            bar.click_caption()
            self.desktop.key("Escape")
            bar.wait_hidden()
            # Win+S still reaches the program holding it.
            holder.activate()
            before = sum(1 for line in holder.lines() if line.startswith("hotkey "))
            self.desktop.key("super+s")
            wait_until(lambda: sum(1 for line in holder.lines() if line.startswith("hotkey ")) > before,
                       "Win+S to reach the program holding it")
            self.assertFalse(bar.shown())
