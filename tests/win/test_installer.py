#!/usr/bin/env python3
"""The Windows installer under Wine, as a user (or winget) runs it: a silent install, its files,
Start menu shortcut and "Apps & features" entry read back, the installed bar started and summoned,
an upgrade while the bar runs (the bar ends through its own window, saving its files, and the new
one starts), then the uninstaller, which leaves the user's files unless told to remove them.

    test_installer.py --wine-run tools/wine-run.sh --prefix <wine prefix> --installer <setup.exe>
                      --probe <quillet_e2e_win_probe.exe> --version 1.3 --manifests <winget folder>

Runs in the prefix the Windows suite shares; it removes what an earlier run left there first.
"""

import argparse
import glob
import hashlib
import json
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pe_image import RT_GROUP_ICON, RT_VERSION, PeImage, version_info  # noqa: E402

ARGS = None
WAIT = 60.0
UNINSTALL_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillet"
RUN_KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"
HISTORY = b"older search\r\noldest search\r\n"
USER_FILES = ("settings.ini", "history.dat", "engines.ini")


def wait_until(condition, what, timeout=WAIT):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out waiting for {what}")
        time.sleep(0.2)


def wine(*args, check=True, timeout=WAIT * 2):
    done = subprocess.run(["bash", ARGS.wine_run, "--prefix", ARGS.prefix] + list(args),
                          capture_output=True, timeout=timeout)
    if check and done.returncode != 0:
        raise AssertionError(f"{args} under Wine failed ({done.returncode}):\n"
                             f"{done.stdout.decode(errors='replace')}\n{done.stderr.decode(errors='replace')}")
    return done


def registry_values(key):
    """{name: (type, data)} of a registry key, or None when it is missing."""
    done = wine("reg", "query", key, check=False)
    if done.returncode != 0:
        return None
    values = {}
    for line in done.stdout.decode("utf-8", errors="replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2] if len(parts) == 3 else "")
    return values


def windows_path(user_dir, unix_path):
    return "C:\\users\\" + os.path.basename(user_dir) + "\\" + \
        os.path.relpath(unix_path, user_dir).replace("/", "\\")


class InstallerTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        wine("--setup")
        users = [d for d in glob.glob(os.path.join(ARGS.prefix, "drive_c", "users", "*"))
                 if os.path.basename(d) != "Public" and os.path.isdir(os.path.join(d, "AppData"))]
        if len(users) != 1:
            raise AssertionError(f"cannot tell the prefix's user folder among {users}")
        cls.user = users[0]
        cls.appdir = os.path.join(cls.user, "AppData", "Local", "Programs", "Quillet")
        cls.shortcut = os.path.join(cls.user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu",
                                    "Programs", "Quillet.lnk")
        cls.exe = windows_path(cls.user, os.path.join(cls.appdir, "quillet.exe"))

    def setUp(self):
        self.bars = []
        self.addCleanup(self.end_bars)
        # An earlier run's leftovers.
        wine("reg", "delete", UNINSTALL_KEY, "/f", check=False)
        shutil.rmtree(self.appdir, ignore_errors=True)
        if os.path.exists(self.shortcut):
            os.remove(self.shortcut)

    def end_bars(self):
        """Ends whatever bar this test left running, the upgraded one included, as Windows ends a
        session (WM_CLOSE would only hide it)."""
        window = self.bar_window()
        if window:
            wine(ARGS.probe, "--end-session", str(window["hwnd"]), check=False)
        for bar in self.bars:
            try:
                bar.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                bar.kill()
                bar.wait()

    def probe(self):
        return json.loads(wine(ARGS.probe).stdout.decode("utf-8"))

    def bar_window(self):
        found = [w for w in self.probe()["windows"] if w["class"] == "QuilletBar"]
        return found[0] if len(found) == 1 else None

    def start_bar(self):
        bar = subprocess.Popen(["bash", ARGS.wine_run, "--prefix", ARGS.prefix, self.exe],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.bars.append(bar)
        return bar, wait_until(lambda: (w := self.bar_window()) and w["visible"] and w, "the bar's window")

    def install(self):
        wine(ARGS.installer, "/S")

    def uninstall_silently(self, *extra):
        """The quiet uninstall command of the entry; the uninstaller runs on from a copy of itself,
        so its end shows as the entry gone."""
        quiet = registry_values(UNINSTALL_KEY)["QuietUninstallString"][1]
        program, rest = quiet.split('" ', 1)
        wine(program.strip('"'), *(rest.split() + list(extra)))
        wait_until(lambda: registry_values(UNINSTALL_KEY) is None, "the uninstall entry to go")
        wait_until(lambda: not os.path.exists(os.path.join(self.appdir, "uninstall.exe")), "the uninstaller to go")

    def check_installed(self):
        for name in ("quillet.exe", "readme.txt", "engines.ini", "uninstall.exe"):
            self.assertTrue(os.path.isfile(os.path.join(self.appdir, name)), name)
        with open(os.path.join(self.appdir, "quillet.exe"), "rb") as f:
            _, _, strings = version_info(PeImage(f.read()).resources()[RT_VERSION][1])
        self.assertEqual(ARGS.version, strings["ProductVersion"])
        with open(self.shortcut, "rb") as f:
            link = f.read()
        self.assertEqual(b"\x4c\x00\x00\x00", link[:4], "not a shell link")
        self.assertTrue("Programs\\Quillet\\quillet.exe".encode("utf-16-le") in link
                        or b"Programs\\Quillet\\quillet.exe" in link, "the shortcut names another program")

        values = registry_values(UNINSTALL_KEY)
        self.assertIsNotNone(values, "no Apps & features entry")
        install_dir = windows_path(self.user, self.appdir)
        expected = {
            "DisplayName": "Quillet",
            "DisplayVersion": ARGS.version,
            "Publisher": "The Quillet team",
            "DisplayIcon": install_dir + "\\quillet.exe,0",
            "InstallLocation": install_dir,
            "UninstallString": f'"{install_dir}\\uninstall.exe"',
            "QuietUninstallString": f'"{install_dir}\\uninstall.exe" /S',
        }
        for name, value in expected.items():
            with self.subTest(name):
                self.assertEqual(("REG_SZ", value), values.get(name))
        kind, size = values["EstimatedSize"]
        self.assertEqual("REG_DWORD", kind)
        on_disk = sum(os.path.getsize(os.path.join(self.appdir, n)) for n in os.listdir(self.appdir)) // 1024
        self.assertLessEqual(abs(int(size, 16) - on_disk), 8, "EstimatedSize is not the folder's size in KiB")

    def test_installers_carry_icon_and_version(self):
        self.install()
        for path in (ARGS.installer, os.path.join(self.appdir, "uninstall.exe")):
            with self.subTest(os.path.basename(path)):
                with open(path, "rb") as f:
                    image = PeImage(f.read())
                self.assertEqual(0x8664, image.machine, "a 64-bit program")
                resources = image.resources()
                self.assertTrue(resources.get(RT_GROUP_ICON), "no icon")
                _, product, strings = version_info(next(iter(resources[RT_VERSION].values())))
                self.assertEqual(ARGS.version, strings["ProductVersion"])
                self.assertEqual("Quillet", strings["ProductName"])
        self.uninstall_silently("/REMOVEUSERFILES")

    def test_winget_manifests_name_this_installer(self):
        with open(ARGS.installer, "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest().upper()
        texts = {}
        for name in ("Quillet.Quillet.yaml", "Quillet.Quillet.installer.yaml", "Quillet.Quillet.locale.en-US.yaml"):
            with open(os.path.join(ARGS.manifests, name), encoding="utf-8") as f:
                texts[name] = f.read().splitlines()
            self.assertIn(f"PackageVersion: '{ARGS.version}'", texts[name], name)
            self.assertIn("PackageIdentifier: Quillet.Quillet", texts[name], name)
        installer = texts["Quillet.Quillet.installer.yaml"]
        for line in ("InstallerType: nullsoft", "Scope: user", f"  InstallerSha256: {digest}",
                     "ManifestType: installer", "- Architecture: x64"):
            self.assertIn(line, installer)
        self.assertTrue(any(line.startswith("  InstallerUrl: https://") and
                            line.endswith("/" + os.path.basename(ARGS.installer)) for line in installer))
        self.assertIn("ManifestType: defaultLocale", texts["Quillet.Quillet.locale.en-US.yaml"])
        self.assertIn("DefaultLocale: en-US", texts["Quillet.Quillet.yaml"])

    def test_install_run_upgrade_and_uninstall(self):
        self.install()
        self.check_installed()

        # The installed bar, started and summoned by a second start.
        with open(os.path.join(self.appdir, "history.dat"), "wb") as f:
            f.write(HISTORY)
        first, window = self.start_bar()
        wine(ARGS.probe, "--close", str(window["hwnd"]))  # hides it, as Esc does
        wait_until(lambda: not self.bar_window()["visible"], "the bar to hide")
        wine(self.exe)
        wait_until(lambda: self.bar_window()["visible"], "the bar summoned by a second start")
        self.assertIsNone(first.poll(), "the summon ended the bar")

        # The upgrade ends the running bar through its window (its files saved) and starts the new one.
        self.install()
        self.assertEqual(0, first.wait(timeout=WAIT), "the bar did not end by its own exit")
        self.assertTrue(os.path.isfile(os.path.join(self.appdir, "settings.ini")), "the bar's settings not saved")
        with open(os.path.join(self.appdir, "history.dat"), "rb") as f:
            self.assertEqual(HISTORY, f.read(), "the history was not kept")
        again = wait_until(lambda: (w := self.bar_window()) and w["pid"] != window["pid"] and w,
                           "the upgraded bar to start")
        self.check_installed()

        # Uninstalling ends it too, and leaves the user's files.
        self.uninstall_silently()
        self.assertIsNone(self.bar_window(), "the bar runs on")
        mine = {}
        for name in USER_FILES:
            with open(os.path.join(self.appdir, name), "rb") as f:
                mine[name] = f.read()
        self.assertEqual(sorted(USER_FILES), sorted(os.listdir(self.appdir)))
        self.assertEqual(HISTORY, mine["history.dat"])
        self.assertFalse(os.path.exists(self.shortcut))
        self.assertNotIn("QuilletBar", registry_values(RUN_KEY) or {}, "the start-at-logon entry stays")
        del again

        # Installed over them, they stay the user's; removed on request.
        self.install()
        for name, data in mine.items():
            with open(os.path.join(self.appdir, name), "rb") as f:
                self.assertEqual(data, f.read(), name)
        self.uninstall_silently("/REMOVEUSERFILES")
        wait_until(lambda: not os.path.exists(self.appdir), "the install folder to go")


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("--wine-run", "--prefix", "--installer", "--probe", "--version", "--manifests"):
        parser.add_argument(name, required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.prefix = os.path.abspath(ARGS.prefix)
    for path in (ARGS.installer, ARGS.probe):
        if not os.path.isfile(path):
            print(f"missing: {path} (the installer needs makensis: make deps installs nsis)", file=sys.stderr)
            return 1
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
