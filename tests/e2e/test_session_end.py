"""The end of the session (SIGTERM) ends the program in order: settings and history are saved."""

from harness import E2ETestCase, parse_profile


class SessionEndTest(E2ETestCase):

    def test_sigterm_saves_settings_and_history(self):
        bar = self.start_bar({"history.dat": "from an earlier run\r\n"})
        other = self.desktop.open_window()
        for query in ("one", "two"):
            other.activate()
            bar.summon()
            bar.search(query)
        self.assertEqual(0, bar.terminate())
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("2", values.get("numSearches"))
        self.assertEqual("12", values.get("totalSecsSaved"))
        self.assertEqual(b"two\r\none\r\nfrom an earlier run\r\n", bar.read("history.dat"))

    def test_sigterm_while_hidden_after_start(self):
        # Ended before anyone used it: the defaults are written, the history file stays empty.
        bar = self.start_bar()
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.assertEqual(0, bar.terminate())
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual("0", values.get("numSearches"))
        self.assertEqual(b"", bar.read("history.dat"))
