"""Settings chosen with the keyboard: settings.ini written in order at Exit, the run-at-logon value
in the user's Run key, and the next start honouring them."""

from desktops.x11 import parse_profile
from desktops.wine import WineTestCase, run_wine, wait_until, windows_path

WIKIPEDIA = "https://en.wikipedia.org/wiki/Special:Search?search="
RUN_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"

# The order the program writes its keys in: the engine first, then the hotkey, then the rest.
WRITTEN_ORDER = {
    "QuilletBar": ["SearchEngine", "RunOnStartup", "UseClipboard", "KeepHistory", "numSearches",
                   "secsSavedPerSearch", "totalSecsSaved", "FirstRunDate"],
    "Hotkey": ["Ctrl", "Alt", "Shift", "Win", "hotkeyIndex"],
}


class WinSettingsTest(WineTestCase):

    def run_value(self):
        """The "QuilletBar" value of the user's Run key, or None."""
        _, output = run_wine(self.desktop, ["reg", "query", RUN_KEY, "/v", "QuilletBar"])
        for line in output.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[0] == "QuilletBar":
                return parts[2]
        return None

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
        options = self.desktop.wait_window(r"^Options$", "the Options dialog")
        self.desktop.wait_foreground(options["hwnd"], "the Options dialog")
        self.desktop.key("alt+t", "alt+a", "alt+w", "alt+k", "q")
        wait_until(lambda: any(c["text"] == "Ctrl + Alt + Q" for c in self.desktop.windows(r"^Options$")[0]["children"]),
                   "the hotkey label to read 'Ctrl + Alt + Q'")
        self.desktop.key("Return")
        wait_until(lambda: not self.desktop.windows(r"^Options$", visible=True), "the Options dialog to close")
        wait_until(lambda: bar.title() == " Quillet (Ctrl + Alt + Q)", "the new caption")

        # The new combination summons the bar from another window.
        bar.click_caption()
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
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
                           ("QuilletBar", "numSearches"): "1", ("QuilletBar", "totalSecsSaved"): "6",
                           ("Hotkey", "Ctrl"): "1", ("Hotkey", "Alt"): "1", ("Hotkey", "Shift"): "0",
                           ("Hotkey", "Win"): "0", ("Hotkey", "hotkeyIndex"): "16"}.items():
            with self.subTest(key=key):
                self.assertEqual(value, values.get(key))

        # Run at logon (on by default): the user's Run key starts this executable.
        self.assertEqual(f'"{windows_path(bar.exe)}"', self.run_value())

        # The next start honours all of it.
        bar.start()
        self.assertEqual(" Quillet (Ctrl + Alt + Q)", bar.title())
        other.activate()
        bar.summon("ctrl+alt+q")
        self.assertEqual([[WIKIPEDIA + "second"]], bar.search("second"))

    def test_run_at_logon_off_removes_the_value(self):
        bar = self.start_bar({"settings.ini": "[QuilletBar]\r\nRunOnStartup=0\r\n"})
        run_wine(self.desktop, ["reg", "add", RUN_KEY, "/v", "QuilletBar", "/d", "C:\\old\\quillet.exe", "/f"])
        self.assertEqual("C:\\old\\quillet.exe", self.run_value(), "set-up: the old value")
        self.desktop.open_window()
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertIsNone(self.run_value())
