"""A typical search from another program's window, and the exact address each engine is asked
to open for each kind of query."""

from desktops.case import UserTestCase
from desktops.common import encode_query, google, parse_profile


ENGINES_INI = ("[SearchEngines]\r\n"
               "MyEngine=https://find.example.org/q?s=*&lang=en\r\n"
               "Second=https://two.example.org/*\r\n")

DESKTOP_SEARCH_KEY = "Software\\Google\\Google Desktop\\API"
DESKTOP_SEARCH_PREFIX = "http://127.0.0.1:4664/search?s=e2e&q="
ANY_SCRIPT = "caf\u00e9 \u041c\u043e\u0441\u043a\u0432\u0430 \u65e5\u672c"
ANY_SCRIPT_CLIPBOARD = "\u041f\u0440\u0438\u0432\u0435\u0442 \u4e16\u754c \U0001F600"

# Each group: how the engine is set up, then rows of
# (label, how the text reaches the box, text, Shift held, the address the browser gets).
# Letters no key makes are typed as the desktop allows: on Windows an input method commits them.
GROUPS = [
    {
        "name": "Google, the default",
        "rows": [
            ("words", "typed", "cats and dogs", False, google("cats%20and%20dogs")),
            ("ampersand", "typed", "AT&T", False, google("AT%26T")),
            ("hash", "typed", "C# tutorial", False, google("C%23%20tutorial")),
            ("plus", "typed", "1+1", False, google("1%2B1")),
            ("non-ASCII", "clipboard", "café Zürich", False, google("caf%C3%A9%20Z%C3%BCrich")),
            ("any script, typed", "typed", ANY_SCRIPT, False,
             google("caf%C3%A9%20%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0%20%E6%97%A5%E6%9C%AC")),
            ("any script, from the clipboard", "clipboard", ANY_SCRIPT_CLIPBOARD, False,
             google(encode_query(ANY_SCRIPT_CLIPBOARD))),
            ("direct address", "typed", "example.org/path?x=1", True, "http://example.org/path?x=1"),
            # The desktop's opener needs a scheme: like the Windows shell, a bare www address is
            # opened as http.
            ("direct address with www", "typed", "www.example.org/a", True, "http://www.example.org/a"),
            ("direct address with http://", "typed", "http://example.org/b", True,
             "http://example.org/b"),
            ("bare name", "typed", "abc", True, "http://abc"),
        ],
    },
    {
        "name": "WikiPedia from settings.ini",
        "files": {"settings.ini": "[QuilletBar]\r\nSearchEngine=7\r\n"},
        "rows": [
            ("WikiPedia", "typed", "Ada Lovelace", False,
             "https://en.wikipedia.org/wiki/Special:Search?search=Ada%20Lovelace"),
        ],
    },
    {
        # Google, Yahoo, MSN, AltaVista, AOL, Mamma, WikiPedia, Dictionary, then the custom items.
        "name": "custom engine from engines.ini, chosen in the menu",
        "files": {"engines.ini": ENGINES_INI},
        "menu_downs": 9,
        "rows": [
            ("custom engine", "typed", "x & y", False, "https://find.example.org/q?s=x%20%26%20y&lang=en"),
        ],
    },
    {
        # A keyword picks the engine of one search; the next one goes to the button's engine.
        "name": "keywords from engines.ini",
        "files": {"engines.ini": ENGINES_INI + "[Keywords]\r\nw=WikiPedia\r\n!m=MyEngine\r\n"},
        "rows": [
            ("keyword of a built-in engine", "typed", "w tokyo", False,
             "https://en.wikipedia.org/wiki/Special:Search?search=tokyo"),
            ("keyword of a custom engine", "typed", "!M x & y", False,
             "https://find.example.org/q?s=x%20%26%20y&lang=en"),
            ("the chosen engine after a keyword", "typed", "w", False, google("w")),
        ],
    },
    {
        # The desktop search item follows Google when its registry key exists.
        "name": "desktop search from the registry, chosen in the menu",
        "registry": (DESKTOP_SEARCH_KEY, "search_url", DESKTOP_SEARCH_PREFIX),
        "menu_downs": 2,
        "rows": [
            ("desktop search", "typed", "annual report", False,
             DESKTOP_SEARCH_PREFIX + "annual%20report"),
        ],
    },
]


class SearchTest(UserTestCase):

    def test_typical_search(self):
        bar = self.start_bar()
        other = self.desktop.open_window("Editor")
        self.desktop.set_clipboard("  clipboard words\n")

        # From another program's window, the hotkey brings the bar up, focused, with the
        # clipboard text selected: the first letters typed replace it.
        bar.summon()
        bar.type("kittens")
        self.assertEqual("kittens", bar.text())

        other.activate()
        bar.summon()
        bar.wait_text("clipboard words", "the clipboard text, trimmed")
        bar.type("kittens")
        self.assertEqual([[google("kittens")]], bar.search(""))
        self.assertFalse(bar.shown())

        other.activate()
        bar.summon()
        self.assertEqual([[google("puppies")]], bar.search("puppies"))

        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("2", values.get("numSearches"))
        self.assertEqual("12", values.get("totalSecsSaved"))

    def test_engine_targets(self):
        for group in GROUPS:
            with self.case(group["name"]):
                self._run_group(group)

    def _run_group(self, group):
        if "registry" in group:
            self.desktop.set_user_registry_value(*group["registry"])
        number = GROUPS.index(group)
        bar = self.start_bar(appdir=self.make_appdir(group.get("files"), name=f"AppDir-{number}"))
        try:
            other = self.desktop.open_window(f"Editor {number}")
            bar.summon()
            if "menu_downs" in group:
                bar.choose_menu_entry(group["menu_downs"])
            for label, via, text, shift, expected in group["rows"]:
                with self.case(label, text=text):
                    if shift and self.desktop.SLASH_AFTER_BARE_HOST and expected.count("/") == 2:
                        expected += "/"
                    other.activate()
                    self.desktop.set_clipboard(text if via == "clipboard" else None)
                    bar.summon()
                    if via == "clipboard":
                        bar.wait_text(text)
                    self.assertEqual([[expected]], bar.search("" if via == "clipboard" else text,
                                                              shift=shift))
        finally:
            if bar.alive():
                bar.process.stop()
