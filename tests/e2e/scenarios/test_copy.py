"""Text copied from the bar itself comes back with the hotkey, and other programs can paste it."""

from desktops.case import UserTestCase


class CopyFromTheBarTest(UserTestCase):

    def copy_from_the_bar(self, bar, text):
        bar.type(text)
        self.desktop.key("ctrl+a", "ctrl+c")
        bar.sync()

    def test_copied_query_fills_the_box_on_the_next_summon(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.copy_from_the_bar(bar, "copied from the bar")
        # The bar holds the clipboard now, and gives the text to whoever asks.
        self.assertEqual("copied from the bar", self.desktop.clipboard())
        self.desktop.key("Escape")
        bar.wait_hidden()

        for summon in range(2):
            with self.case(f"summon {summon + 1}"):
                other.activate()
                bar.summon()
                bar.wait_text("copied from the bar")
                self.desktop.key("Escape")
                bar.wait_hidden()

    def test_text_copied_elsewhere_afterwards_wins(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.copy_from_the_bar(bar, "first, from the bar")
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.desktop.set_clipboard("then from another program")
        other.activate()
        bar.summon()
        bar.wait_text("then from another program")
