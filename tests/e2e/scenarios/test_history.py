"""The search history across runs: what Exit writes to history.dat (CR LF line ends), how Up and
Down walk it after the next start, and the files of the earlier program in a folder of any name."""

import os
import sys
import time

from desktops.case import UserTestCase
from desktops.common import parse_profile

SEED = [f"earlier search {n:02d}" for n in range(1, 20)]  # newest first, as history.dat holds them


class HistoryTest(UserTestCase):

    def test_history_survives_a_restart(self):
        appdir = self.make_appdir({"history.dat": "".join(line + "\r\n" for line in SEED)})
        bar = self.start_bar(appdir=appdir)
        other = self.desktop.open_window()
        for query in ("alpha", "beta beta", "gamma"):
            other.activate()
            bar.summon()
            bar.search(query)
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())

        # The 20 newest, newest first, every line ended by CR LF.
        expected = ["gamma", "beta beta", "alpha"] + SEED[:17]
        self.assertEqual("".join(line + "\r\n" for line in expected).encode(), bar.read("history.dat"))

        bar.start()
        other.activate()
        bar.summon()  # stops the welcome ticker, which would overwrite recalled entries
        walk = [
            # Right after a start the cursor is on the newest entry: Down goes to the second.
            ("Down", "beta beta"),
            ("Down", "alpha"),
            ("Up", "beta beta"),
            ("Up", "gamma"),
            ("Up", "gamma"),  # Up stops at the newest
            (["Down"] * 19, expected[19]),  # down to the oldest ...
            ("Down", "gamma"),  # ... and Down wraps to the newest
        ]
        for keys, text in walk:
            keys = [keys] if isinstance(keys, str) else keys
            with self.case(f"{len(keys)} x {keys[0]} shows '{text}'"):
                self.desktop.key(*keys)
                bar.wait_text(text)

        # A search after recalling goes to the front; the next Down shows it.
        bar.search("delta")
        other.activate()
        bar.summon()
        self.desktop.key("Down")
        bar.wait_text("delta")

    def test_a_folder_named_in_cyrillic_keeps_history_and_settings(self):
        started = time.monotonic()
        appdir = self.make_appdir(name="\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u0430")  # Программа
        bar = self.start_bar(appdir=appdir)
        other = self.desktop.open_window()
        other.activate()
        bar.summon()
        bar.search("first")
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit(), "no box said it could not write")
        self.assertEqual(b"first\r\n", bar.read("history.dat"))
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("1", values.get("numSearches"))

        # The next start reads both back: the entry is recalled, the count goes on.
        bar.start()
        other.activate()
        bar.summon()
        self.desktop.key("Up")
        bar.wait_text("first")
        bar.search("second")
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertEqual(b"second\r\nfirst\r\n", bar.read("history.dat"))
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("2", values.get("numSearches"))
        print(f"\n  the Cyrillic folder's runs took {time.monotonic() - started:.1f} s", file=sys.stderr)

    def test_a_folder_named_in_latin1_bytes_keeps_history_and_settings(self):
        if self.on != "x11":
            self.skipTest("a folder name of bytes that are not UTF-8 exists only where names are bytes")
        # "caf\xe9": the name's last byte is Latin-1, not UTF-8 (Python keeps it as a lone surrogate).
        appdir = self.make_appdir({"history.dat": b"earlier\r\n"}, name=os.fsdecode(b"caf\xe9"))
        bar = self.start_bar(appdir=appdir)
        other = self.desktop.open_window()
        other.activate()
        bar.summon()
        self.desktop.key("Up")
        bar.wait_text("earlier")
        bar.search("first")
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit(), "no box said it could not write")
        self.assertEqual(b"first\r\nearlier\r\n", bar.read("history.dat"))
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("1", values.get("numSearches"))

    def test_files_of_the_earlier_program_are_read_and_saved_as_utf8(self):
        started = time.monotonic()
        # Written by the earlier 8-bit program on a Western system: code page 1252.
        hint = "Recherche caf\u00e9"
        appdir = self.make_appdir({
            "history.dat": "caf\u00e9\r\nna\u00efve \u20ac\r\n".encode("cp1252"),
            "settings.ini": ("[QuilletBar]\r\nSearchEngine=6\r\nbtnHint=" + hint +
                             "\r\ncustomURL=https://example.org/?q=*\r\n").encode("cp1252"),
            "engines.ini": "[SearchEngines]\r\nR\u00e9f\u00e9rence=https://example.org/ref?q=*\r\n".encode("cp1252"),
        })
        bar = self.start_bar(appdir=appdir)
        other = self.desktop.open_window()
        other.activate()
        bar.summon()
        self.desktop.key("Down")
        bar.wait_text("na\u00efve \u20ac")
        self.desktop.key("Up")
        bar.wait_text("caf\u00e9")
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())

        # Saved as UTF-8, every letter whole; the next start reads it back exactly.
        self.assertEqual("caf\u00e9\r\nna\u00efve \u20ac\r\n".encode(), bar.read("history.dat"))
        saved = bar.read("settings.ini").decode("utf-8")  # strict: all of it is UTF-8 now
        self.assertIn("\r\nbtnHint=" + hint + "\r\n", saved)

        # The engine from engines.ini: the eighth engine is the dictionary, the custom ones follow.
        bar.start()
        other.activate()
        bar.summon()
        bar.choose_menu_entry(9)
        self.assertEqual([["https://example.org/ref?q=x"]], bar.search("x"))
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertEqual("x\r\ncaf\u00e9\r\nna\u00efve \u20ac\r\n".encode(), bar.read("history.dat"))
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertTrue(values.get("btnHint", "").startswith("R\u00e9f\u00e9rence "), values.get("btnHint"))
        self.assertEqual("[SearchEngines]\r\nR\u00e9f\u00e9rence=https://example.org/ref?q=*\r\n".encode("cp1252"),
                         bar.read("engines.ini"), "the bar never writes engines.ini")
        print(f"\n  the earlier program's files took {time.monotonic() - started:.1f} s", file=sys.stderr)

    def test_read_only_history_is_left_alone(self):
        # A read-only history.dat is a refusal for good: each save gives up at once, the bar goes
        # on with its history in memory, and the file stays as its owner left it.
        appdir = self.make_appdir({"history.dat": "kept\r\n"})
        path = os.path.join(appdir, "history.dat")
        self.desktop.make_read_only(path)
        bar = self.start_bar(appdir=appdir)
        other = self.desktop.open_window()
        for query in ("first", "second"):
            other.activate()
            bar.summon()
            started = time.monotonic()
            bar.search(query)
            print(f"figure: a search with a read-only history.dat: {time.monotonic() - started:.2f} s "
                  "to the bar hidden", flush=True)
        other.activate()
        bar.summon()
        for text in ("second", "first", "kept"):
            self.desktop.key("Down")
            bar.wait_text(text)
        self.assertEqual(0, bar.exit())
        self.assertEqual(b"kept\r\n", bar.read("history.dat"))
        self.assertEqual([], [n for n in os.listdir(appdir) if n.startswith(".history.dat.tmp")],
                         "no temporary file left behind")
