"""Enter on the path of an existing file starts Explorer with the file selected, and counts
nothing. What is started is read from Wine's own record of the programs it starts: Wine's
Explorer does not show a selection the way Windows' does."""

import os
import sys
import time

from desktops.x11 import encode_query, google, parse_profile
from desktops.wine import WineTestCase, wait_until, windows_path


class WinRevealTest(WineTestCase):

    def test_existing_file_is_revealed_and_not_counted(self):
        folder = self.desktop.path("Documents", "Reports 2024")
        os.makedirs(folder)
        path = os.path.join(folder, "Q1 & Q2, draft.txt")
        with open(path, "w") as f:
            f.write("numbers\r\n")
        file_text, folder_text = windows_path(path), windows_path(folder)

        bar = self.start_bar(trace_starts=True)
        self.desktop.open_window()
        bar.summon()
        self.desktop.type(file_text)
        bar.wait_text(file_text)
        self.desktop.key("Return")

        def explorer_starts():
            return [(app, line) for app, line in bar.started() if line and "/select," in line]

        starts = wait_until(explorer_starts, "Explorer to be started")
        self.assertEqual(1, len(starts), starts)
        app, line = starts[0]
        self.assertEqual("c:\\windows\\explorer.exe", (app or "").lower())
        self.assertEqual(f'"{app}" /select,"{file_text}"', line, "the path, quoted, as one argument")
        # The bar stays up with the path; nothing went to the browser.
        self.assertTrue(bar.shown())
        self.assertEqual(file_text, bar.text())
        self.assertEqual([], self.desktop.opened())

        # A folder is not a file: it is searched for.
        bar.wait_focused()
        self.desktop.key("ctrl+a")
        self.desktop.type(folder_text)
        bar.wait_text(folder_text)
        self.assertEqual([[google(encode_query(folder_text))]], bar.search(""))
        self.assertEqual(1, len(explorer_starts()))

        self.desktop.open_window("Editor")
        bar.summon()
        self.assertEqual(0, bar.exit())
        values = {key: value for _, key, value in parse_profile(bar.read("settings.ini"))}
        self.assertEqual(("1", "6"), (values.get("numSearches"), values.get("totalSecsSaved")))
        self.assertEqual(folder_text.encode() + b"\r\n", bar.read("history.dat"))

    def test_a_path_in_any_script_is_revealed(self):
        started = time.monotonic()
        folder = self.desktop.path("\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b")  # Документы
        os.makedirs(folder)
        path = os.path.join(folder, "\u043e\u0442\u0447\u0451\u0442 \u65e5\u672c.txt")
        with open(path, "w") as f:
            f.write("numbers\r\n")
        file_text = windows_path(path)

        bar = self.start_bar(trace_starts=True)
        self.desktop.open_window()
        bar.summon()
        bar.commit(file_text)
        bar.wait_text(file_text)
        self.desktop.key("Return")

        starts = wait_until(lambda: [(app, line) for app, line in bar.started() if line and "/select," in line],
                            "Explorer to be started")
        app, line = starts[0]
        self.assertEqual(f'"{app}" /select,"{file_text}"', line, "the path reaches Explorer in its letters")
        self.assertEqual([], self.desktop.opened())
        print(f"\n  revealing a path in any script took {time.monotonic() - started:.1f} s", file=sys.stderr)
