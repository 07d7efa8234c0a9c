"""The Options and About dialogs: where they open, their captions and sizes, and the keys that
close them."""

from wine_harness import WineTestCase, wait_until

# (menu accelerator, caption, screen position, least client size, key that closes it); a font wider
# than the design's grows the dialog.
DIALOGS = [
    ("o", "Options", (787, 260), [288, 421], "Escape"),
    ("a", "About", (598, 303), [307, 187], "Escape"),
    ("a", "About", (598, 303), [307, 187], "Return"),
]


class WinDialogsTest(WineTestCase):

    def test_dialogs_open_in_place_and_close_with_keys(self):
        bar = self.start_bar()
        self.desktop.open_window()
        bar.summon()
        for mnemonic, caption, position, size, close_key in DIALOGS:
            with self.case(f"{caption}, closed with {close_key}"):
                bar.click_caption()
                bar.open_menu_item(mnemonic)
                dialog = self.desktop.wait_window(f"^{caption}$", f"the {caption} dialog")
                self.assertEqual(1, len(self.desktop.windows(f"^{caption}$", visible=True)),
                                 "a new dialog each time, never two")
                self.desktop.wait_foreground(dialog["hwnd"], f"the {caption} dialog")
                self.assertEqual(position, tuple(dialog["rect"][:2]), f"{caption}: {dialog['rect']}")
                self.assertTrue(all(got >= least for got, least in zip(dialog["client"], size)),
                                f"{caption} client area {dialog['client']}, at least {size}")
                self.desktop.key(close_key)
                wait_until(lambda: not self.desktop.windows(f"^{caption}$", visible=True), f"{caption} to close")
                self.assertEqual(" Quillet (Win + S)", bar.title(), "nothing changed")
        self.assertTrue(bar.alive())
