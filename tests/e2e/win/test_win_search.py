"""Searches from the hotkey: the other program has the focus, the hotkey brings the bar up, the
query typed goes to the browser on Enter; Shift+Enter opens the text as an address."""

from harness import google, parse_profile
from wine_harness import WineTestCase

# (label, text typed, the address the browser gets). Wine's shell puts a final "/" after a bare
# host.
DIRECT = [
    ("bare name", "abc", "http://abc/"),
    ("host and path", "example.org/path?x=1", "http://example.org/path?x=1"),
    ("with http://", "http://example.org/b", "http://example.org/b"),
]


class WinSearchTest(WineTestCase):

    def test_search_from_the_hotkey(self):
        bar = self.start_bar()
        other = self.desktop.open_window("Editor")

        bar.summon()
        self.assertEqual([[google("kittens")]], bar.search("kittens"))
        self.assertFalse(bar.shown())

        other.activate()
        bar.summon()
        self.assertEqual([[google("C%23%20tutorial%20%26%201%2B1")]], bar.search("C# tutorial & 1+1"))

        # With the clipboard option on (the default), the hotkey puts the clipboard text in, trimmed.
        self.desktop.set_clipboard("  clipboard words\n")
        other.activate()
        bar.summon()
        bar.wait_text("clipboard words")
        self.assertEqual([[google("clipboard%20words")]], bar.search(""))

        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("3", values.get("numSearches"))
        self.assertEqual("18", values.get("totalSecsSaved"))

    def test_shift_enter_opens_the_text_as_an_address(self):
        bar = self.start_bar()
        other = self.desktop.open_window("Editor")
        for label, text, expected in DIRECT:
            with self.case(label, text=text):
                other.activate()
                bar.summon()
                self.assertEqual([[expected]], bar.search(text, shift=True))
