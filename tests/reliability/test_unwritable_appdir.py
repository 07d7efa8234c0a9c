"""A read-only AppDir: the bar keeps its files in the user's folders ($XDG_CONFIG_HOME/quillet,
$XDG_STATE_HOME/quillet), made for the user only, and the AppDir stays as it was. When those cannot
be written either, or the disk is full at exit, the settings save fails with the error box (its
text, "Unable to write to <path>", is checked by the unit tests; a screenshot of the box is kept
in the artefacts), the program still ends, and every file on disk stays exactly as it was.

Needs root and a mount namespace of its own (run_bar_tests.py --private-mounts), so that the small
tmpfs used as AppDir is seen by nobody else and vanishes with the run."""

import os
import shutil
import subprocess

import bar_figures
from desktops import x11
from desktops.x11 import Bar, E2ETestCase

SETTINGS = b"[QuilletBar]\r\nSearchEngine=7\r\nnumSearches=5\r\ntotalSecsSaved=30\r\n[Hotkey]\r\nWin=1\r\n"
HISTORY = b"older search\r\noldest search\r\n"
ERROR_BOX_RE = r"^Quillet$"  # the application title; the bar's own caption is " Quillet (...)"


class UnwritableAppDirTest(E2ETestCase):

    def mounted_appdir(self, size=None):
        if os.geteuid() != 0 or not bar_figures.PRIVATE_MOUNTS:
            self.skipTest("needs root in a mount namespace of its own (run_bar_tests.py --private-mounts)")
        appdir = self.desktop.path("AppDir")
        os.makedirs(appdir)
        options = "mode=0700" + (f",size={size}" if size else "")
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", options, "quillet-test", appdir],
                              capture_output=True)
        if done.returncode != 0:
            self.skipTest(f"cannot mount a tmpfs: {done.stderr.decode().strip()}")
        self.addCleanup(subprocess.run, ["umount", "--lazy", appdir], capture_output=True)
        shutil.copy2(x11.EXE, appdir)
        for name, content in (("settings.ini", SETTINGS), ("history.dat", HISTORY)):
            with open(os.path.join(appdir, name), "wb") as f:
                f.write(content)
        return appdir

    def search(self, bar):
        other = self.desktop.open_window()
        bar.summon()
        self.assertEqual(1, len(bar.search("new words")))
        other.activate()
        bar.summon()

    def use_xdg_folders(self, config, state):
        """The user's folders for the rest of the test (the desktop is shared by the module's tests)."""
        for name, path in (("XDG_CONFIG_HOME", config), ("XDG_STATE_HOME", state)):
            previous = self.desktop.env.get(name)
            self.desktop.env[name] = path
            self.addCleanup(lambda n=name, p=previous: self.desktop.env.pop(n) if p is None
                            else self.desktop.env.__setitem__(n, p))

    def search_and_exit(self, bar):
        """A search, so that there is something new to save, then Exit: the save fails, the error box
        (caption: the application title) comes up, and OK on it ends the program."""
        self.search(bar)
        bar.answer_exit()

        error = self.desktop.wait_windows(ERROR_BOX_RE, "the error box")
        self.assertEqual(1, len(error), "one error box")
        self.assertTrue(bar.alive(), "the program waits for the error box")
        # Its text cannot be read from outside; the picture is kept for a look.
        self.desktop.screenshot(os.path.join(self._artefact_dir(), "error-box.png"))
        self.desktop.key("Return")
        self.assertEqual(0, bar.wait_exit())

    def assert_files_unchanged(self, appdir):
        for name, content in (("settings.ini", SETTINGS), ("history.dat", HISTORY)):
            with open(os.path.join(appdir, name), "rb") as f:
                self.assertEqual(content, f.read(), f"{name} changed")
        leftovers = sorted(set(os.listdir(appdir)) - {"settings.ini", "history.dat", "filler",
                                                      os.path.basename(x11.EXE)})
        self.assertEqual([], leftovers, "files left behind in AppDir")

    def read_only_appdir(self):
        appdir = self.mounted_appdir()
        done = subprocess.run(["mount", "-o", "remount,ro", appdir], capture_output=True)
        if done.returncode != 0:
            self.skipTest(f"cannot make the tmpfs read-only: {done.stderr.decode().strip()}")
        return appdir

    def test_read_only_appdir_keeps_the_files_in_the_users_folders(self):
        appdir = self.read_only_appdir()
        config = self.desktop.path("xdg-config")
        state = self.desktop.path("xdg-state")
        os.makedirs(os.path.join(config, "quillet"))
        with open(os.path.join(config, "quillet", "settings.ini"), "wb") as f:
            f.write(SETTINGS.replace(b"numSearches=5", b"numSearches=40"))
        self.use_xdg_folders(config, state)  # the state folder is not there yet

        bar = Bar(self.desktop, appdir).start()
        self.search(bar)
        bar.answer_exit()
        self.assertEqual(0, bar.wait_exit(), "the bar ended without a box")

        with open(os.path.join(config, "quillet", "settings.ini"), "rb") as f:
            self.assertIn(b"numSearches=41", f.read(), "the user's settings were read and saved")
        for folder in (state, os.path.join(state, "quillet")):
            self.assertEqual(0o700, os.stat(folder).st_mode & 0o777, f"{folder} is not the user's only")
        with open(os.path.join(state, "quillet", "history.dat"), "rb") as f:
            self.assertEqual(b"new words\r\n", f.read())
        self.assert_files_unchanged(appdir)

    def test_read_only_appdir_and_users_folders(self):
        appdir = self.read_only_appdir()
        # Nothing can be made under a read-only mount, not even as root.
        self.use_xdg_folders(os.path.join(appdir, "config"), os.path.join(appdir, "state"))
        bar = Bar(self.desktop, appdir).start()
        self.search_and_exit(bar)
        self.assert_files_unchanged(appdir)

    def test_full_disk(self):
        # Room for the program and its files and little more, filled up once the bar runs.
        size = os.path.getsize(x11.EXE) + 256 * 1024
        appdir = self.mounted_appdir(size=size)
        bar = Bar(self.desktop, appdir).start()
        fd = os.open(os.path.join(appdir, "filler"), os.O_WRONLY | os.O_CREAT, 0o600)
        try:
            for chunk in (b"f" * 4096, b"f"):  # whole pages, then what is left of the last one
                try:
                    while os.write(fd, chunk):
                        pass
                except OSError:
                    pass
        finally:
            os.close(fd)
        self.search_and_exit(bar)
        self.assert_files_unchanged(appdir)
