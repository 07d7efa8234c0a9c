"""The search history across runs: what Exit writes to history.dat (CR LF line ends) and how Up
and Down walk it after the next start."""

import os
import time

from wine_harness import WineTestCase

SEED = [f"earlier search {n:02d}" for n in range(1, 20)]  # newest first, as history.dat holds them


class WinHistoryTest(WineTestCase):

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

    def test_read_only_history_is_left_alone(self):
        # A read-only history.dat is a refusal for good: each save gives up at once, the bar goes
        # on with its history in memory, and the file stays as its owner left it.
        appdir = self.make_appdir({"history.dat": "kept\r\n"})
        path = os.path.join(appdir, "history.dat")
        os.chmod(path, 0o444)  # what Wine shows as the read-only attribute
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
