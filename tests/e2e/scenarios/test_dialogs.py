"""The Options and About dialogs: where they open, their captions and sizes, and the keys that
close them."""

from desktops.case import UserTestCase

# (menu accelerator, caption, screen position, client size, key that closes it)
DIALOGS = [
    ("o", "Options", (787, 260), (288, 421), "Escape"),
    ("a", "About", (598, 303), (307, 187), "Escape"),
    ("a", "About", (598, 303), (307, 187), "Return"),
]


class DialogsTest(UserTestCase):

    def test_dialogs_open_in_place_and_close_with_keys(self):
        bar = self.start_bar()
        self.desktop.open_window()
        bar.summon()
        for mnemonic, caption, position, size, close_key in DIALOGS:
            with self.case(f"{caption}, closed with {close_key}"):
                bar.click_caption()
                bar.open_menu_item(mnemonic)
                dialog = self.desktop.wait_dialog(caption, f"the {caption} dialog")
                self.assertEqual(1, len(self.desktop.dialogs(caption)), "a new dialog each time, never two")
                self.assertTrue(dialog.at(position), f"{caption} at {position}: {dialog}")
                if self.desktop.DESIGN_FONTS:
                    self.assertEqual(size, dialog.client_size(), f"{caption} client area")
                else:  # a font wider than the design's grows the dialog
                    self.assertTrue(all(got >= least for got, least in zip(dialog.client_size(), size)),
                                    f"{caption} client area {dialog.client_size()}, at least {size}")
                self.desktop.key(close_key)
                dialog.wait_closed()
                self.assertEqual(f" Quillet ({self.desktop.HOTKEY_NAME})", bar.title(), "nothing changed")
        self.assertTrue(bar.alive())
