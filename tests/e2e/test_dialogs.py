"""The Options and About dialogs: where they open, their captions, and Esc (or Enter) closing them."""

from harness import E2ETestCase, wait_until

# (menu accelerator, caption, screen position, client size, keys that close it)
DIALOGS = [
    ("o", "Options", (787, 260), (288, 421), "Escape"),
    ("a", "About", (598, 303), (307, 187), "Escape"),
    ("a", "About", (598, 303), (307, 187), "Return"),
]


def placed_at(info, position):
    """The frame's (or the client area's) top-left corner is at `position`."""
    left, _, top, _ = info["frame"]
    return position in ((info["x"] - left, info["y"] - top), (info["x"], info["y"]))


class DialogsTest(E2ETestCase):

    def test_dialogs_open_in_place_and_close_with_keys(self):
        bar = self.start_bar()
        bar.summon()
        for mnemonic, caption, position, size, close_key in DIALOGS:
            with self.case(f"{caption}, closed with {close_key}"):
                bar.wait_focused()
                bar.open_menu_item(mnemonic)
                found = self.desktop.wait_dialog(f"^{caption}$", f"the {caption} dialog")
                self.assertEqual(1, len(found), "a new dialog each time, never two")
                dialog = found[0]
                info = self.desktop.window_info(dialog)
                self.assertTrue(placed_at(info, position), f"{caption} at {position}: {info}")
                self.assertEqual(size, (info["w"], info["h"]), f"{caption} client area")
                self.desktop.key(close_key)
                wait_until(lambda: not self.desktop.viewable(dialog), f"{caption} to close")
                self.assertEqual(" Quillet (Win + S)", bar.title(), "nothing changed")
        self.assertTrue(bar.alive())
