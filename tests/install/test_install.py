#!/usr/bin/env python3
"""Installs the built tree the way `make install` does, into temporary folders only, runs the
installed bar on a private desktop, and uninstalls it again.

    test_install.py --source-dir <repo> --build-dir <build> [unittest names...]

The install, the launch from the desktop entry and the uninstall are the real ones
(packaging/install.sh, `gio launch`, packaging/uninstall.sh). HOME, the XDG folders and the install
folder are temporary, so the user's own desktop is never touched.
"""
import argparse
import contextlib
import ctypes
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE = None
BUILD = None
harness = None  # the X11 desktop of tests/e2e (desktops/x11.py), imported once the source folder is known

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
USER_FILES = ("settings.ini", "engines.ini", "history.dat")
METAINFO = "metainfo/org.example.quillet.metainfo.xml"
# A folder name that needs every kind of quoting the desktop entry does: space, quote, $, `.
ODD_FOLDER = "Bar's \"odd\" $HOME `x` folder"


def run(args, env, check=True):
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=600)
    if check and done.returncode != 0:
        raise AssertionError(f"{args} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done


def install(env, prefix, datadir=None, check=True):
    args = ["bash", os.path.join(SOURCE, "packaging", "install.sh"), BUILD, prefix]
    return run(args + ([datadir] if datadir else []), env, check)


def uninstall(env, appdir, check=True):
    return run(["bash", os.path.join(SOURCE, "packaging", "uninstall.sh"), appdir], env, check)


def files_under(root):
    """Every file below `root`, as paths relative to it."""
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def contents(folder, names):
    return {name: open(os.path.join(folder, name), "rb").read()
            for name in names if os.path.exists(os.path.join(folder, name))}


def manifest(appdir):
    with open(os.path.join(appdir, "installed-files.txt"), encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if line.strip() and not line.startswith("#")]


def desktop_entry(path):
    """The keys of the [Desktop Entry] group, values unescaped as every string value is."""
    values, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                out, i = "", 0
                while i < len(value):
                    if value[i] == "\\" and i + 1 < len(value):
                        out += {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(value[i + 1], value[i + 1])
                        i += 2
                    else:
                        out += value[i]
                        i += 1
                values[key.strip()] = out
    return values


def exec_program(value):
    """The program an Exec value starts: its first argument, with the quoting and %% undone."""
    if not value.startswith('"'):
        return value.split(" ", 1)[0].replace("%%", "%")
    out, i = "", 1
    while value[i] != '"':
        if value[i] == "\\":
            i += 1
        out += value[i]
        i += 1
    return out.replace("%%", "%")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def running_from(exe):
    """Process ids whose executable is `exe`."""
    target = os.path.realpath(exe)
    pids = []
    for name in os.listdir("/proc"):
        if name.isdigit():
            with contextlib.suppress(OSError):
                link = os.readlink(f"/proc/{name}/exe")
                if link in (target, target + " (deleted)"):
                    pids.append(int(name))
    return pids


class InstallTestCase(unittest.TestCase):
    """A temporary root with a home of its own; tests that need a display make a private one."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="quillet-install-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        home = os.path.join(self.root, "home")
        for sub in (".config", ".local/share"):
            os.makedirs(os.path.join(home, sub))
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local/share"),
            "LANG": "C.UTF-8",
        }
        self.bar_pid = None

    @property
    def data(self):
        return self.env["XDG_DATA_HOME"]

    def start_desktop(self):
        desktop = harness.Desktop(os.path.join(self.root, "desktop"), file_manager=False)
        self.addCleanup(desktop.close)
        self.env = desktop.env
        return desktop

    def check_installed(self, appdir, data):
        """The AppDir and the desktop files as an install leaves them."""
        listed = manifest(appdir)
        for name in ("quillet", "readme.txt", "uninstall.sh", "installed-files.txt"):
            self.assertIn(os.path.join(appdir, name), listed)
        self.assertTrue(os.access(os.path.join(appdir, "quillet"), os.X_OK))
        self.assertTrue(os.access(os.path.join(appdir, "uninstall.sh"), os.X_OK))
        with open(os.path.join(SOURCE, "app", "readme.txt"), "rb") as f:
            self.assertEqual(f.read(), open(os.path.join(appdir, "readme.txt"), "rb").read())
        for name in USER_FILES:
            self.assertNotIn(os.path.join(appdir, name), listed, "a user's file in the install list")

        # Named after the application id, as a desktop portal looks it up.
        entry_path = os.path.join(data, "applications", "org.example.quillet.desktop")
        run(["desktop-file-validate", entry_path], self.env)
        entry = desktop_entry(entry_path)
        self.assertEqual(exec_program(entry["Exec"]), os.path.join(appdir, "quillet"))
        self.assertEqual(entry["TryExec"], os.path.join(appdir, "quillet"))
        self.assertEqual(entry["Icon"], "quillet")
        run(["appstreamcli", "validate", "--no-net", os.path.join(data, METAINFO)], self.env)

        # The icon name resolves in the hicolor theme at every size, and as the scalable SVG.
        icons = os.path.join(data, "icons", "hicolor")
        for size in ICON_SIZES:
            png = os.path.join(icons, f"{size}x{size}", "apps", entry["Icon"] + ".png")
            self.assertEqual(png_size(png), (size, size), png)
        svg = os.path.join(icons, "scalable", "apps", entry["Icon"] + ".svg")
        with open(os.path.join(SOURCE, "ui", "icons", "quillet.svg"), "rb") as f:
            self.assertEqual(f.read(), open(svg, "rb").read())

        # Whatever the install put into the data folder is on the list uninstall works from.
        placed = {os.path.join(data, rel) for rel in files_under(data)}
        self.assertLessEqual({p for p in listed if p.startswith(data + "/")}, placed)
        return listed

    def launch_from_entry(self, desktop, entry):
        """Starts the bar as the application list does, and returns the pid of the bar."""
        # The launched bar outlives gio; as sub-reaper the test inherits it and can reap it.
        ctypes.CDLL(None, use_errno=True).prctl(36, 1)  # PR_SET_CHILD_SUBREAPER
        with open(os.path.join(self.root, "desktop", "logs", "quillet.log"), "ab") as log:
            subprocess.run(["gio", "launch", entry], env=self.env, stdout=log, stderr=log,
                           check=True, timeout=60)
        harness.wait_until(lambda: desktop.find_windows(harness.BAR_TITLE_RE, visible=True),
                           "the bar's window")
        return harness.wait_until(lambda: running_from(entry_exe(entry)), "the bar's process")[0]

    def stop_bar(self, pid):
        """SIGTERM, the end of the session: the bar saves and ends; returns its exit status."""
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + harness.WAIT
        while time.monotonic() < deadline:
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.05)
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        self.fail("the bar did not end after SIGTERM")

    def check_no_sanitizer_report(self):
        log = os.path.join(self.root, "desktop", "logs", "quillet.log")
        if os.path.exists(log):
            text = open(log, encoding="utf-8", errors="replace").read()
            self.assertIsNone(harness.SANITIZER_REPORT.search(text), text)

    def autostart_program(self):
        path = os.path.join(self.env["XDG_CONFIG_HOME"], "autostart", "QuilletBar.desktop")
        return exec_program(desktop_entry(path)["Exec"]) if os.path.exists(path) else None


def entry_exe(entry_path):
    return exec_program(desktop_entry(entry_path)["Exec"])


class InstalledBarTest(InstallTestCase):

    def test_install_launch_and_uninstall(self):
        desktop = self.start_desktop()
        data = self.data
        appdir = os.path.join(self.root, ODD_FOLDER, "quillet")
        other_entry = os.path.join(data, "applications", "other.desktop")
        os.makedirs(os.path.dirname(other_entry))
        with open(other_entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Other\nExec=true\n")
        # This install's entry under the name earlier installs gave it: replaced, not kept beside.
        earlier_entry = os.path.join(data, "applications", "quillet.desktop")
        with open(earlier_entry, "w") as f:
            tryexec = os.path.join(appdir, "quillet").replace("\\", "\\\\")
            f.write(f"[Desktop Entry]\nType=Application\nName=Quillet\nExec=true\nTryExec={tryexec}\n")

        # No DATADIR: the desktop files go to the user's XDG data folder.
        install(self.env, appdir)
        self.assertFalse(os.path.exists(earlier_entry))
        listed = self.check_installed(appdir, data)
        with open(os.path.join(SOURCE, "app", "engines.ini"), "rb") as f:
            self.assertEqual(f.read(), open(os.path.join(appdir, "engines.ini"), "rb").read())

        entry = os.path.join(data, "applications", "org.example.quillet.desktop")
        pid = self.launch_from_entry(desktop, entry)
        self.addCleanup(lambda: running_from(os.path.join(appdir, "quillet")) and self.stop_bar(pid))
        bar = desktop.find_windows(harness.BAR_TITLE_RE, visible=True)
        self.assertEqual([desktop.window_name(w) for w in bar], [" Quillet (Win + S)"])

        # Uninstalling under a running bar would let it write its files back at its end.
        refused = uninstall(self.env, appdir, check=False)
        self.assertNotEqual(refused.returncode, 0)
        self.assertIn("running", refused.stderr)
        self.assertTrue(all(os.path.exists(p) for p in listed))

        self.assertEqual(self.stop_bar(pid), 0)
        self.check_no_sanitizer_report()
        # The bar kept its files in its own folder, and starts at logon from there.
        for name in ("settings.ini", "history.dat"):
            self.assertTrue(os.path.isfile(os.path.join(appdir, name)), name)
        self.assertEqual(self.autostart_program(), os.path.realpath(os.path.join(appdir, "quillet")))
        run(["desktop-file-validate",
             os.path.join(self.env["XDG_CONFIG_HOME"], "autostart", "QuilletBar.desktop")], self.env)

        mine = contents(appdir, USER_FILES)
        uninstall(self.env, appdir)
        for path in listed:
            self.assertFalse(os.path.lexists(path), path)
        self.assertEqual(files_under(data), {"applications/other.desktop"})
        self.assertEqual(files_under(appdir), set(USER_FILES))
        self.assertEqual(contents(appdir, USER_FILES), mine)
        # The entry that would start a program no longer there is gone with it.
        self.assertIsNone(self.autostart_program())

    def test_upgrade_while_the_bar_runs(self):
        # The bar usually runs (it starts at logon) when a newer build is installed over it.
        desktop = self.start_desktop()
        appdir = os.path.join(self.root, "opt", "quillet")
        install(self.env, appdir)
        first = manifest(appdir)
        bar = desktop.spawn([os.path.join(appdir, "quillet")], name="quillet", log="quillet.log",
                            cwd=self.root)
        harness.wait_until(lambda: desktop.find_windows(harness.BAR_TITLE_RE, visible=True),
                           "the bar's window")

        install(self.env, appdir)
        self.assertEqual(manifest(appdir), first)
        self.assertTrue(bar.alive(), "the running bar ended when it was installed over")
        self.check_installed(appdir, self.data)

        bar.popen.send_signal(signal.SIGTERM)
        self.assertEqual(bar.wait(), 0)
        self.check_no_sanitizer_report()
        # The running file was replaced: the entry names the installed file, not the old one.
        self.assertEqual(self.autostart_program(), os.path.realpath(os.path.join(appdir, "quillet")))
        uninstall(self.env, appdir)
        self.assertEqual(files_under(self.data), set())


class InstallFilesTest(InstallTestCase):
    """What install and uninstall do with the files around them; no display needed."""

    def test_user_files_are_never_replaced_nor_removed(self):
        appdir = os.path.join(self.root, "quillet")
        os.makedirs(appdir)
        mine = {
            "engines.ini": b"[SearchEngines]\nMine=https://search.example.net/?q=*\n",
            "settings.ini": b"[Options]\nUseClipboard=0\n",
            "history.dat": b"last query\r\n",
        }
        for name, data in mine.items():
            with open(os.path.join(appdir, name), "wb") as f:
                f.write(data)
        install(self.env, appdir)
        install(self.env, appdir)  # and again, as an upgrade does
        self.assertEqual(contents(appdir, USER_FILES), mine)
        self.check_installed(appdir, self.data)

        # The copy in the installed folder works without the source tree, on its own folder.
        run(["bash", os.path.join(appdir, "uninstall.sh")], self.env)
        self.assertEqual(files_under(appdir), set(USER_FILES))
        self.assertEqual(contents(appdir, USER_FILES), mine)

    def test_data_folder_given_and_shared_by_two_installs(self):
        data = os.path.join(self.root, "shared data")
        first = os.path.join(self.root, "first", "quillet")
        second = os.path.join(self.root, "second", "quillet")
        install(self.env, first, data)
        install(self.env, second, data)
        self.check_installed(second, data)
        self.assertEqual(files_under(self.data), set(), "DATADIR was not honoured")

        # The desktop files start the second install now: uninstalling the first keeps them.
        uninstall(self.env, first)
        self.assertEqual(files_under(first), {"engines.ini"})
        self.check_installed(second, data)
        uninstall(self.env, second)
        self.assertEqual(files_under(data), set())
        self.assertEqual(files_under(second), {"engines.ini"})

    def test_refusals(self):
        cases = [
            # label, install folder
            ("percent sign", os.path.join(self.root, "100%", "quillet")),
            ("line break", os.path.join(self.root, "a\nb", "quillet")),
        ]
        for label, prefix in cases:
            with self.subTest(label):
                done = install(self.env, prefix, check=False)
                self.assertNotEqual(done.returncode, 0)
                self.assertFalse(os.path.exists(os.path.join(prefix, "quillet")))
                self.assertEqual(files_under(self.data), set())

        with self.subTest("uninstall where nothing was installed"):
            folder = os.path.join(self.root, "not installed")
            os.makedirs(folder)
            for name in ("quillet", "readme.txt", "settings.ini"):
                open(os.path.join(folder, name), "w").close()
            done = uninstall(self.env, folder, check=False)
            self.assertNotEqual(done.returncode, 0)
            self.assertEqual(files_under(folder), {"quillet", "readme.txt", "settings.ini"})

    def test_a_damaged_list_removes_only_installed_files(self):
        appdir = os.path.join(self.root, "quillet")
        install(self.env, appdir)
        notes = os.path.join(self.env["HOME"], "notes.txt")
        with open(notes, "w") as f:
            f.write("mine\n")
        open(os.path.join(appdir, "settings.ini"), "w").close()
        with open(os.path.join(appdir, "installed-files.txt"), "a") as f:
            f.write(notes + "\n" + os.path.join(appdir, "settings.ini") + "\n"
                    + os.path.join(self.data, "applications") + "\n")

        uninstall(self.env, appdir)
        self.assertTrue(os.path.exists(notes))
        self.assertEqual(files_under(appdir), {"settings.ini", "engines.ini"})
        self.assertTrue(os.path.isdir(os.path.join(self.data, "applications")))
        self.assertEqual(files_under(self.data), set())


def main():
    global SOURCE, BUILD, harness
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("names", nargs="*", help="classes or tests to run (default: all)")
    args = parser.parse_args()
    SOURCE = os.path.abspath(args.source_dir)
    BUILD = os.path.abspath(args.build_dir)
    sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
    from desktops import x11 as e2e_harness
    harness = e2e_harness

    needed = ["cmake", "Xvfb", "openbox", "dbus-daemon", "xdotool", "xprop", "xwininfo", "gio",
              "desktop-file-validate", "appstreamcli"]
    missing = [tool for tool in needed if shutil.which(tool) is None]
    if missing:
        print("missing tools: " + ", ".join(missing) + " (make deps installs them)", file=sys.stderr)
        return 1
    module = sys.modules[__name__]
    loader = unittest.defaultTestLoader
    suite = (loader.loadTestsFromNames(args.names, module) if args.names
             else loader.loadTestsFromModule(module))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
