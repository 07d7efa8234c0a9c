"""Enter on the path of an existing file shows it in the file manager and counts nothing."""

import os
from urllib.parse import unquote, urlparse

from desktops.x11 import E2ETestCase, encode_query, google, parse_profile, wait_until


def local_path(uri):
    """The local path a file URI names (or a plain path, unchanged)."""
    if uri.startswith("file:"):
        parsed = urlparse(uri)
        return unquote(parsed.path)
    return uri


def counters(bar):
    values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
    return values.get("numSearches"), values.get("totalSecsSaved")


class RevealTest(E2ETestCase):

    def make_file(self):
        folder = self.desktop.path("Documents", "Reports 2024")
        os.makedirs(folder)
        path = os.path.join(folder, "Q1 & Q2 #draft.txt")
        with open(path, "w") as f:
            f.write("numbers\n")
        return folder, path

    def test_existing_file_is_revealed_and_not_counted(self):
        folder, path = self.make_file()
        bar = self.start_bar()
        self.desktop.open_window()
        bar.summon()
        self.desktop.type(path)
        self.desktop.key("Return")

        calls = wait_until(self.desktop.revealed, "the file manager to be asked")
        self.assertEqual(1, len(calls), calls)
        self.assertEqual("ShowItems", calls[0]["method"])
        self.assertEqual([path], [local_path(uri) for uri in calls[0]["uris"]])
        # The bar stays up with the path, nothing went to the browser.
        self.desktop.sync(bar.wid)
        self.assertTrue(bar.shown())
        self.assertEqual([], self.desktop.opened())
        self.assertEqual(path, bar.text())

        # A folder is not a file: it is searched for.
        self.desktop.type(folder)
        self.assertEqual([[google(encode_query(folder))]], bar.search(""))
        self.assertEqual(1, len(self.desktop.revealed()))

        # Only the folder search counted, and only it entered the history.
        self.assertEqual(0, bar.terminate())
        self.assertEqual(("1", "6"), counters(bar))
        self.assertEqual(folder.encode() + b"\r\n", bar.read("history.dat"))


class RevealWithoutFileManagerTest(E2ETestCase):
    file_manager = False

    def test_containing_folder_is_opened_when_no_file_manager_answers(self):
        folder = self.desktop.path("Pictures")
        os.makedirs(folder)
        path = os.path.join(folder, "holiday.png")
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n")
        bar = self.start_bar()
        bar.summon()
        self.desktop.type(path)
        self.desktop.key("Return")
        opened = wait_until(self.desktop.opened, "the folder to be opened")
        self.assertEqual(1, len(opened), opened)
        self.assertEqual(folder, local_path(opened[0][0]).rstrip("/"))
        self.assertTrue(bar.shown())
