"""The bar's end without an exit: the X server killed under it, or the bar itself killed. Every
search made before is on disk already (history.dat and the counters in settings.ini), and no
socket of the bar is left behind where the program could remove it."""

import os
import signal

HERE = os.path.dirname(os.path.abspath(__file__))

from bar_figures import figure
from desktops.x11 import E2ETestCase, google, parse_profile

SETTINGS = b"[QuilletBar]\r\nnumSearches=5\r\ntotalSecsSaved=30\r\nsecsSavedPerSearch=7\r\n"
HISTORY = b"older search\r\n"


class LostDisplayTest(E2ETestCase):

    def setUp(self):
        super().setUp()
        # Ended by exit() on a lost display, the program skips the toolkit's orderly end, which is
        # where the font configuration is freed; that one report is not ours to fix.
        options = self.desktop.env.get("LSAN_OPTIONS", "")
        suppressions = "suppressions=" + os.path.join(HERE, "lost-display.supp")
        self.desktop.env["LSAN_OPTIONS"] = f"{options}:{suppressions}" if options else suppressions

    def search_twice(self):
        bar = self.start_bar({"settings.ini": SETTINGS, "history.dat": HISTORY})
        other = self.desktop.open_window()
        bar.summon()
        self.assertEqual([[google("first")]], bar.search("first"))
        other.activate()
        bar.summon()
        self.assertEqual([[google("kept%20after%20the%20end")]], bar.search("kept after the end"))
        return bar

    def assert_searches_kept(self, bar):
        self.assertEqual(b"kept after the end\r\nfirst\r\nolder search\r\n", bar.read("history.dat"))
        values = {(section.lower(), key.lower()): value
                  for section, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("7", values.get(("quilletbar", "numsearches")), values)
        self.assertEqual("44", values.get(("quilletbar", "totalsecssaved")), values)

    def sockets_left(self):
        runtime = self.desktop.path("runtime")
        return sorted(n for n in os.listdir(runtime) if n.startswith("quillet") and n.endswith(".sock"))

    def test_x_server_killed_after_a_search(self):
        bar = self.search_twice()
        self.assertEqual(1, len(self.sockets_left()), "the bar listens on its socket")
        self.desktop.xvfb.stop(signal.SIGKILL)
        status = bar.wait_exit()
        figure(f"X server killed: the bar ended with status {status}")
        self.assertNotEqual(0, status, "a lost display is no orderly exit")
        self.assert_searches_kept(bar)
        self.assertEqual([], self.sockets_left(), "no stale socket")

    def test_bar_killed_after_a_search(self):
        bar = self.search_twice()
        bar.process.popen.send_signal(signal.SIGKILL)
        self.assertEqual(-signal.SIGKILL, bar.wait_exit())
        self.assert_searches_kept(bar)
        # The next start removes the socket the killed copy could not, and is the first copy.
        again = self.start_bar(appdir=bar.appdir)
        self.assertEqual(1, len(self.sockets_left()))
        again.summon()
        self.assertEqual(0, again.exit())
        self.assertEqual([], self.sockets_left())
