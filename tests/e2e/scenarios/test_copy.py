"""Text copied from the bar itself comes back with the hotkey, and other programs can paste it."""

from desktops.x11 import E2ETestCase


class CopyFromTheBarTest(E2ETestCase):

    def test_copied_query_fills_the_box_on_the_next_summon(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.type("copied from the bar")
        self.desktop.key("ctrl+a", "ctrl+c")
        self.desktop.sync(bar.wid)
        # The bar holds the clipboard now, and gives the text to whoever asks.
        self.assertEqual("copied from the bar", self.desktop.read_selection("clipboard"))
        self.desktop.key("Escape")
        bar.wait_hidden()

        for summon in range(2):
            with self.case(f"summon {summon + 1}"):
                other.activate()
                bar.summon()
                self.assertEqual("copied from the bar", bar.text())
                self.desktop.key("Escape")
                bar.wait_hidden()

    def test_text_copied_elsewhere_afterwards_wins(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        self.desktop.type("first, from the bar")
        self.desktop.key("ctrl+a", "ctrl+c")
        self.desktop.sync(bar.wid)
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.desktop.set_clipboard("then from another program")
        other.activate()
        bar.summon()
        self.assertEqual("then from another program", bar.text())
