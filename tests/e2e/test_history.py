"""The search history across runs: what Exit writes to history.dat and how Up and Down walk it."""

from desktops.x11 import E2ETestCase

SEED = [f"earlier search {n:02d}" for n in range(1, 20)]  # newest first, as history.dat holds them


class HistoryTest(E2ETestCase):

    def test_history_survives_a_restart(self):
        appdir = self.make_appdir({"history.dat": "".join(line + "\r\n" for line in SEED)})
        bar = self.start_bar(appdir=appdir)
        other = self.desktop.open_window()
        for query in ("alpha", "beta beta", "gamma"):
            other.activate()
            bar.summon()
            bar.search(query)
        bar.summon()
        self.assertEqual(0, bar.exit())

        # The 20 newest, newest first, every line ended by CR LF.
        expected = ["gamma", "beta beta", "alpha"] + SEED[:17]
        self.assertEqual("".join(line + "\r\n" for line in expected).encode(), bar.read("history.dat"))

        bar.start()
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
                self.assertEqual(text, bar.text())

        # A search after recalling goes to the front; the next Down shows it.
        bar.search("delta")
        other.activate()
        bar.summon()
        self.desktop.key("Down")
        self.assertEqual("delta", bar.text())
