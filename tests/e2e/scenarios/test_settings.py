"""Settings chosen with the keyboard: settings.ini written in order at Exit, the run-at-logon
entry (an autostart file on X11, the user's Run key on Windows), and the next start honouring
them."""

from desktops.case import UserTestCase
from desktops.common import parse_profile, wait_until

WIKIPEDIA = "https://en.wikipedia.org/wiki/Special:Search?search="

# The order the program writes its keys in: the engine first, then the hotkey, then the rest.
WRITTEN_ORDER = {
    "QuilletBar": ["SearchEngine", "RunOnStartup", "UseClipboard", "KeepHistory", "numSearches",
                   "secsSavedPerSearch", "totalSecsSaved", "FirstRunDate"],
    "Hotkey": ["Ctrl", "Alt", "Shift", "Win", "hotkeyIndex"],
}


# The Options check box of each modifier, by the key that toggles it.
MODIFIER_KEYS = {"ctrl": "alt+t", "alt": "alt+a", "shift": "alt+f", "super": "alt+w"}


def keys_from(combination, modifiers):
    """The keys that turn the Options check boxes from those of `combination` ("alt+shift+s") to
    `modifiers`."""
    ticked = set(combination.split("+")[:-1])
    return [key for modifier, key in MODIFIER_KEYS.items() if (modifier in ticked) != (modifier in modifiers)]


class SettingsTest(UserTestCase):

    def assert_old_hotkey_is_free(self, bar, holder):
        """The first combination reaches the other program that took it, and the bar stays hidden."""
        before = holder.presses()
        self.desktop.key(self.desktop.HOTKEY)
        wait_until(lambda: holder.presses() > before, f"{self.desktop.HOTKEY_NAME} to reach the other program")
        bar.sync()
        self.assertFalse(bar.shown())

    def test_engine_and_hotkey_chosen_with_the_keyboard_persist(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()

        # F1, then down to WikiPedia (the seventh engine) and Enter.
        bar.choose_menu_entry(7)
        self.assertEqual([[WIKIPEDIA + "first"]], bar.search("first"))

        # Options: the check boxes of the combination in use turned to Ctrl and Alt, key Q, OK (Enter).
        other.activate()
        bar.summon()
        bar.open_menu_item("o")
        options = self.desktop.wait_dialog("Options", "the Options dialog")
        self.desktop.key(*keys_from(self.desktop.HOTKEY, {"ctrl", "alt"}), "alt+k", "q")
        options.sync()
        self.desktop.key("Return")
        options.wait_closed()
        wait_until(lambda: bar.title() == " Quillet (Ctrl + Alt + Q)", "the new caption")

        # The new combination summons the bar from another window; the old one is free.
        bar.click_caption()
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
        bar.summon("ctrl+alt+q")
        self.desktop.key("Escape")
        bar.wait_hidden()
        holder = self.desktop.hold_first_hotkey()
        self.assert_old_hotkey_is_free(bar, holder)

        bar.summon("ctrl+alt+q")
        self.assertEqual(0, bar.exit())
        entries = parse_profile(bar.read("settings.ini"))
        sections = []
        for section, _, _ in entries:
            if section not in sections:
                sections.append(section)
        self.assertEqual(["QuilletBar", "Hotkey"], sections, "sections in the order first written")
        for section, keys in WRITTEN_ORDER.items():
            self.assertEqual(keys, [key for s, key, _ in entries if s == section], section)
        values = {(s, key): value for s, key, value in entries}
        for key, value in {("QuilletBar", "SearchEngine"): "7", ("QuilletBar", "RunOnStartup"): "1",
                           ("QuilletBar", "UseClipboard"): "1", ("QuilletBar", "KeepHistory"): "1",
                           ("QuilletBar", "numSearches"): "1",
                           ("QuilletBar", "secsSavedPerSearch"): "6",
                           ("QuilletBar", "totalSecsSaved"): "6", ("Hotkey", "Ctrl"): "1",
                           ("Hotkey", "Alt"): "1", ("Hotkey", "Shift"): "0", ("Hotkey", "Win"): "0",
                           ("Hotkey", "hotkeyIndex"): "16"}.items():
            self.assertEqual(value, values.get(key), key)
        first_run = values[("QuilletBar", "FirstRunDate")]
        self.assertTrue(first_run)

        # Run at logon (on by default): the desktop's logon entry starts this executable.
        self.assertTrue(bar.starts_at_logon(), self.desktop.logon_entry())

        # The next start honours all of it.
        bar.start()
        self.assertEqual(" Quillet (Ctrl + Alt + Q)", bar.title())
        other.activate()
        bar.summon("ctrl+alt+q")
        self.assertEqual([[WIKIPEDIA + "second"]], bar.search("second"))
        self.assert_old_hotkey_is_free(bar, holder)
        other.activate()
        bar.summon("ctrl+alt+q")
        self.assertEqual(0, bar.exit())
        values = {(s, key): value for s, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("2", values.get(("QuilletBar", "numSearches")))
        self.assertEqual(first_run, values.get(("QuilletBar", "FirstRunDate")),
                         "the first-run date is kept once written")

    def test_run_at_logon_off_removes_the_entry(self):
        self.desktop.add_logon_entry()
        self.assertIsNotNone(self.desktop.logon_entry(), "set-up: the earlier copy's entry")
        bar = self.start_bar({"settings.ini": "[QuilletBar]\r\nRunOnStartUp=0\r\n"})
        self.desktop.open_window()
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertIsNone(self.desktop.logon_entry())
        # Key names are matched without regard to case: the hand-written entry is the one updated.
        entries = [value for _, key, value in parse_profile(bar.read("settings.ini"))
                   if key.lower() == "runonstartup"]
        self.assertEqual(["0"], entries)
