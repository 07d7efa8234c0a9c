"""Searches from the hotkey: the other program has the focus, the hotkey brings the bar up, the
query typed goes to the browser on Enter; Shift+Enter opens the text as an address."""

import sys
import time

from harness import encode_query, google, parse_profile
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

    def test_any_script_reaches_the_engine_as_utf8(self):
        started = time.monotonic()
        bar = self.start_bar()
        other = self.desktop.open_window("Editor")

        # Letters no ANSI code page holds all of: typed, they reach the engine as UTF-8.
        query = "caf\u00e9 \u041c\u043e\u0441\u043a\u0432\u0430 \u65e5\u672c"
        bar.summon()
        bar.commit(query)
        bar.wait_text(query, "the welcome replaced by the committed text")
        self.assertEqual([[google("caf%C3%A9%20%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0%20%E6%97%A5%E6%9C%AC")]],
                         bar.search(""))

        # Clipboard text in such letters fills the box as it is.
        self.desktop.set_clipboard("  \u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c \U0001F600\n")
        other.activate()
        bar.summon()
        bar.wait_text("\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c \U0001F600")
        self.assertEqual([[google(encode_query("\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c \U0001F600"))]],
                         bar.search(""))
        print(f"\n  any-script searches took {time.monotonic() - started:.1f} s", file=sys.stderr)
