"""The end of the Windows session, as Wine's wineboot ends it (WM_QUERYENDSESSION, then
WM_ENDSESSION to every window): the bar saves its settings and its history and ends."""

from desktops.x11 import parse_profile
from desktops.wine import WineTestCase, run_wine


class WinSessionEndTest(WineTestCase):

    def test_session_end_saves_settings_and_history(self):
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        bar.search("typed before the logoff")

        status, output = run_wine(self.desktop, ["wineboot", "--end-session"])
        self.assertEqual(0, status, f"wineboot --end-session: {output}")
        self.assertEqual(0, bar.wait_exit())
        self.assertEqual(b"typed before the logoff\r\n", bar.read("history.dat"))
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("1", values.get("numSearches"))
        other.process.stop()
