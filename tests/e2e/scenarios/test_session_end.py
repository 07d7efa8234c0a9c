"""The end of the session: the program ends in order, settings and history saved. How a session
ends differs (SIGTERM on X11, the end-session messages on Windows): bar.end_session()."""

import os

from desktops.case import UserTestCase
from desktops.common import parse_profile


def counters(bar):
    values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
    return values.get("numSearches"), values.get("totalSecsSaved")


class SessionEndTest(UserTestCase):

    def test_session_end_saves_settings_and_history(self):
        bar = self.start_bar({"history.dat": "from an earlier run\r\n"})
        other = self.desktop.open_window()
        for query in ("one", "two"):
            other.activate()
            bar.summon()
            bar.search(query)
        self.assertEqual(0, bar.end_session())
        self.assertEqual(("2", "12"), counters(bar))
        self.assertEqual(b"two\r\none\r\nfrom an earlier run\r\n", bar.read("history.dat"))

    def test_session_end_while_hidden_after_start(self):
        # Ended before anyone used it: the defaults are written, the history file stays empty.
        bar = self.start_bar()
        bar.click_caption()
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.assertEqual(0, bar.end_session())
        self.assertEqual("0", counters(bar)[0])
        self.assertEqual(b"", bar.read("history.dat"))

    def test_a_save_that_fails_as_the_session_ends_is_told_at_the_next_start(self):
        bar = self.start_bar()
        # A folder in the place of settings.ini: no save replaces it, whoever runs the program.
        os.mkdir(bar.file("settings.ini"))
        # No box holds the end up: the program ends with the session.
        self.assertEqual(0, bar.end_session())
        self.assertTrue(os.path.exists(bar.file("not-saved-at-session-end.txt")))

        os.rmdir(bar.file("settings.ini"))
        bar = self.start_bar(appdir=bar.appdir)
        bar.wait_focused()
        settings = self.desktop.user_path(bar.file("settings.ini"))
        bar.wait_text(f"Quillet could not save {settings} when the last session ended.")
        self.assertFalse(os.path.exists(bar.file("not-saved-at-session-end.txt")))
