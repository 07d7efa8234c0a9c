"""The logon entry as Windows keeps it beyond the Run key: a copy run from a temporary folder (a
zip opened in Explorer) touches no entry, and Task Manager's switch for the entry is shown in
Options and switched on again from there."""

import os
import re
import shutil

from desktops import wine
from desktops.common import wait_until
from desktops.wine import WineTestCase, run_wine

TEMPORARY = ("Quillet is running from a temporary folder: extract the zip first, or your settings and history "
             "will be lost.")
APPROVED_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run"
SWITCHED_OFF = "03000000D40D438DC83BD901"  # as Task Manager writes it: off, and when
SWITCHED_ON = "020000000000000000000000"


class LogonEntryTest(WineTestCase):

    def keep_logon_entry(self):
        """Puts the user's Run value back as it was when the test ends."""
        before = self.desktop.logon_entry()

        def restore():
            if before is None:
                run_wine(self.desktop, ["reg", "delete", wine.RUN_KEY, "/v", "QuilletBar", "/f"])
            else:
                run_wine(self.desktop, ["reg", "add", wine.RUN_KEY, "/v", "QuilletBar", "/d", before, "/f"])
        self.addCleanup(restore)

    def temporary_folder(self):
        """The user's temporary folder as the programs of the prefix are told it."""
        status, output = run_wine(self.desktop, ["cmd", "/c", "echo %TEMP%"])
        lines = [line.strip() for line in output.splitlines() if re.match(r"^[A-Za-z]:\\", line.strip())]
        if status != 0 or not lines:
            raise AssertionError(f"cmd gave no temporary folder ({status}): {output}")
        status, output = run_wine(self.desktop, ["winepath", "-u", lines[-1]])
        unix = output.strip().splitlines()[-1] if output.strip() else ""
        if status != 0 or not os.path.isdir(unix):
            raise AssertionError(f"winepath gave no folder for {lines[-1]} ({status}): {output}")
        return unix

    def switch(self):
        """The entry's Task Manager switch as hex, or None."""
        _, output = run_wine(self.desktop, ["reg", "query", APPROVED_KEY, "/v", "QuilletBar"])
        match = re.search(r"QuilletBar\s+REG_BINARY\s+([0-9A-Fa-f]*)", output)
        return match.group(1).upper() if match else None

    def test_a_copy_in_a_temporary_folder_says_so_and_leaves_the_logon_entry(self):
        self.keep_logon_entry()
        self.desktop.add_logon_entry()  # the extracted copy's, which must stay
        appdir = os.path.join(self.temporary_folder(), f"Temp1_quillet-{os.getpid()}.zip")
        os.makedirs(appdir)
        self.addCleanup(shutil.rmtree, appdir, True)
        shutil.copy2(wine.EXE, os.path.join(appdir, wine.EXE_NAME))

        bar = self.start_bar(appdir=appdir, wait_shown=False)
        box = self.desktop.wait_window(r"^Quillet$", "the temporary folder's warning")
        self.assertIn(TEMPORARY, [child["text"] for child in box["children"]])
        # The box is the newest window: the window manager gives it the keyboard.
        self.desktop.wait_foreground(box["hwnd"], "the temporary folder's warning")
        self.desktop.key("Return")
        wait_until(lambda: not self.desktop.windows(r"^Quillet$", visible=True), "the warning to close")
        bar.wait_shown()
        bar.click_caption()
        # RunOnStartup is on by default: an ordinary copy would write its own path at exit.
        self.assertEqual(0, bar.exit())
        self.assertEqual("C:\\old\\quillet.exe", self.desktop.logon_entry())

    def test_an_entry_switched_off_in_task_manager_is_shown_off_and_switched_on_from_options(self):
        self.keep_logon_entry()
        self.addCleanup(run_wine, self.desktop, ["reg", "delete", APPROVED_KEY, "/v", "QuilletBar", "/f"])
        status, output = run_wine(self.desktop, ["reg", "add", APPROVED_KEY, "/v", "QuilletBar", "/t", "REG_BINARY",
                                                 "/d", SWITCHED_OFF, "/f"])
        if status != 0:
            raise AssertionError(f"reg add of the switch failed ({status}): {output}")

        bar = self.start_bar()
        bar.click_caption()
        bar.open_menu_item("o")
        options = self.desktop.wait_dialog("Options", "the Options dialog")
        # Alt+R flips the box: ticks it only when it was shown off.
        self.desktop.key("alt+r")
        options.sync()
        self.desktop.key("Return")
        options.wait_closed()
        wait_until(lambda: self.switch() == SWITCHED_ON, "the switch written on when Options closed")
        bar.click_caption()
        self.assertEqual(0, bar.exit())
        self.assertTrue(bar.starts_at_logon())
