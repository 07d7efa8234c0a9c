"""Settings chosen with the keyboard survive the Exit and the next start honours them."""

import os

from desktops.x11 import E2ETestCase, parse_profile, wait_until

WIKIPEDIA = "https://en.wikipedia.org/wiki/Special:Search?search="

# The order the program writes its keys in: the engine first, then the hotkey, then the rest.
WRITTEN_ORDER = {
    "QuilletBar": ["SearchEngine", "RunOnStartup", "UseClipboard", "KeepHistory", "numSearches",
                   "secsSavedPerSearch", "totalSecsSaved", "FirstRunDate"],
    "Hotkey": ["Ctrl", "Alt", "Shift", "Win", "hotkeyIndex"],
}


class SettingsTest(E2ETestCase):

    def assert_old_hotkey_is_free(self, bar, other):
        """Super+S reaches the focused window, as it does when nobody grabs it, and the bar stays
        hidden."""
        other.activate()
        before = other.key_count()
        self.desktop.key("super+s")
        received = wait_until(lambda: other.keys_since(before), "Super+S to reach the other window")
        self.assertTrue(any(state & 0x40 for _, state in received), received)  # Mod4 held
        self.desktop.sync(bar.wid)
        self.assertFalse(bar.shown())

    def test_engine_and_hotkey_chosen_with_the_keyboard_persist(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()

        # F1, then down to WikiPedia (the seventh engine) and Enter.
        bar.choose_menu_entry(7)
        self.assertEqual([[WIKIPEDIA + "first"]], bar.search("first"))

        # Options: tick Ctrl (Alt+T) and Alt (Alt+A), untick Windows (Alt+W), key Q, OK (Enter).
        other.activate()
        bar.summon()
        bar.open_menu_item("o")
        options = self.desktop.wait_windows("^Options$", "the Options dialog")[0]
        self.desktop.key("alt+t", "alt+a", "alt+w", "alt+k", "q")
        self.desktop.sync(options)
        self.desktop.key("Return")
        wait_until(lambda: not self.desktop.viewable(options), "the Options dialog to close")
        wait_until(lambda: bar.title() == " Quillet (Ctrl + Alt + Q)", "the new caption")

        # The new combination summons the bar from another window; the old one is free.
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
        bar.summon("ctrl+alt+q")
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.assert_old_hotkey_is_free(bar, other)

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

        # Run at logon (on by default): the user's autostart entry starts this executable.
        autostart = self.desktop.path("home", ".config", "autostart", "QuilletBar.desktop")
        with open(autostart) as f:
            lines = f.read().splitlines()
        self.assertTrue(any(line.startswith("Exec=") and bar.exe in line for line in lines), lines)

        # The next start honours all of it.
        bar.start()
        self.assertEqual(" Quillet (Ctrl + Alt + Q)", bar.title())
        other.activate()
        bar.summon("ctrl+alt+q")
        self.assertEqual([[WIKIPEDIA + "second"]], bar.search("second"))
        self.assert_old_hotkey_is_free(bar, other)
        bar.summon("ctrl+alt+q")
        self.assertEqual(0, bar.exit())
        values = {(s, key): value for s, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("2", values.get(("QuilletBar", "numSearches")))
        self.assertEqual(first_run, values.get(("QuilletBar", "FirstRunDate")),
                         "the first-run date is kept once written")

    def test_run_at_logon_off_removes_the_entry(self):
        autostart = self.desktop.path("home", ".config", "autostart", "QuilletBar.desktop")
        os.makedirs(os.path.dirname(autostart))
        with open(autostart, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Quillet\nExec=/old/place/quillet\n")
        bar = self.start_bar({"settings.ini": "[QuilletBar]\r\nRunOnStartUp=0\r\n"})
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertFalse(os.path.exists(autostart))
        # Key names are matched without regard to case: the hand-written entry is the one updated.
        entries = [value for _, key, value in parse_profile(bar.read("settings.ini"))
                   if key.lower() == "runonstartup"]
        self.assertEqual(["0"], entries)
