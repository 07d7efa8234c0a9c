"""Enter on the path of an existing file shows it in the file manager (Explorer on Windows) and
counts nothing; a folder is searched for."""

import os

from desktops.case import UserTestCase
from desktops.common import encode_query, google, parse_profile, wait_until


def counters(bar):
    values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
    return values.get("numSearches"), values.get("totalSecsSaved")


class RevealTest(UserTestCase):

    def make_file(self, folder, name):
        folder = self.desktop.path(*folder)
        os.makedirs(folder)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("numbers\r\n")
        return self.desktop.user_path(folder), self.desktop.user_path(path)

    def test_existing_file_is_revealed_and_not_counted(self):
        folder, path = self.make_file(["Documents", "Reports 2024"], "Q1 & Q2, #draft.txt")
        bar = self.start_bar()
        other = self.desktop.open_window()
        bar.summon()
        bar.type(path)
        self.desktop.key("Return")

        self.assertEqual([path], wait_until(bar.revealed, "the file manager to be asked"))
        # The bar stays up with the path, nothing went to the browser.
        bar.sync()
        self.assertTrue(bar.shown())
        self.assertEqual([], self.desktop.opened())
        bar.wait_text(path)

        # A folder is not a file: it is searched for.
        self.desktop.key("ctrl+a")
        bar.type(folder)
        self.assertEqual([[google(encode_query(folder))]], bar.search(""))
        self.assertEqual([path], bar.revealed())

        # Only the folder search counted, and only it entered the history.
        other.activate()
        bar.summon()
        self.assertEqual(0, bar.exit())
        self.assertEqual(("1", "6"), counters(bar))
        self.assertEqual(folder.encode() + b"\r\n", bar.read("history.dat"))

    def test_a_path_in_any_script_is_revealed(self):
        _, path = self.make_file(["\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b"],  # Документы
                                 "\u043e\u0442\u0447\u0451\u0442 \u65e5\u672c.txt")
        bar = self.start_bar()
        self.desktop.open_window()
        bar.summon()
        bar.type(path)
        self.desktop.key("Return")
        self.assertEqual([path], wait_until(bar.revealed, "the file manager to be asked"),
                         "the path reaches the file manager in its letters")
        self.assertEqual([], self.desktop.opened())
