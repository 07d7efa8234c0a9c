#!/usr/bin/env python3
"""The Debian package made from a build (packaging/deb/build-deb.sh): lintian's verdict, what it
holds, and the bar unpacked into a throwaway root, started from its /usr/bin (which it cannot
write) on a private desktop, keeping its files in the XDG folders.

    test_deb.py --source-dir <repo> --build-dir <build> [unittest names...]

As root, the script runs itself again in a mount namespace of its own, where the unpacked /usr is
bound read-only: root may write into any folder its permissions close.
"""
import argparse
import gzip
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
BUILD = None
harness = None  # the X11 desktop of tests/e2e (desktops/x11.py)

ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
PRIVATE_MOUNTS_ENV = "QUILLET_DEB_TEST_PRIVATE_MOUNTS"


def run(args, env=None, check=True, cwd=None):
    done = subprocess.run(args, env=env, capture_output=True, text=True, timeout=600, cwd=cwd)
    if check and done.returncode != 0:
        raise AssertionError(f"{args} failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
    return done


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


class PackageTestCase(unittest.TestCase):
    """One package, built once for the class."""

    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="quillet-deb-")
        done = run(["bash", os.path.join(SOURCE, "packaging", "deb", "build-deb.sh"), BUILD, cls.out],
                   check=False)
        if done.returncode != 0:
            shutil.rmtree(cls.out, ignore_errors=True)
            raise AssertionError(f"build-deb.sh failed ({done.returncode}):\n{done.stdout}\n{done.stderr}")
        cls.deb = done.stdout.strip().splitlines()[-1]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.out, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "--field", self.deb, name]).stdout.strip()



class DebPackageTest(PackageTestCase):

    def test_lintian_finds_no_error(self):
        done = run(["lintian", "--fail-on", "error", "--tag-display-limit", "0", self.deb], check=False)
        errors = [line for line in done.stdout.splitlines() if line.startswith("E:")]
        self.assertEqual([], errors, done.stdout + done.stderr)
        self.assertEqual(0, done.returncode, done.stdout + done.stderr)

    def test_name_fields_and_dependencies(self):
        arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        version = self.field("Version")
        self.assertEqual(f"quillet_{version}_{arch}.deb", os.path.basename(self.deb))
        self.assertEqual(["quillet", arch], [self.field("Package"), self.field("Architecture")])
        self.assertEqual([], [f for f in os.listdir(self.out) if f != os.path.basename(self.deb)],
                         "staging left beside the package")
        depends = [d.strip().split(" ")[0] for d in self.field("Depends").split(",")]
        # From the program's own libraries, and the two it loads or runs.
        for needed in ("libqt6widgets6", "libqt6gui6", "libc6", "libstdc++6", "qt6-qpa-plugins", "xdg-utils"):
            self.assertIn(needed, depends)

    def test_contents(self):
        listing = run(["dpkg-deb", "--contents", self.deb]).stdout.splitlines()
        entries = {line.split()[-1].lstrip("."): line for line in listing}
        for path in listing:
            self.assertIn(" root/root ", path, "owned by root")
        expected = {
            "/usr/bin/quillet",
            "/usr/share/applications/org.example.quillet.desktop",
            "/usr/share/metainfo/org.example.quillet.metainfo.xml",
            "/usr/share/icons/hicolor/scalable/apps/quillet.svg",
            "/usr/share/doc/quillet/readme.txt",
            "/usr/share/doc/quillet/engines.ini",
            "/usr/share/doc/quillet/changelog.gz",
            "/usr/share/doc/quillet/copyright",
            "/usr/share/man/man1/quillet.1.gz",
        } | {f"/usr/share/icons/hicolor/{s}x{s}/apps/quillet.png" for s in ICON_SIZES}
        files = {path for path, line in entries.items() if not line.startswith("d")}
        self.assertEqual(expected, files)
        self.assertTrue(entries["/usr/bin/quillet"].startswith("-rwxr-xr-x"))
        for path in expected - {"/usr/bin/quillet"}:
            self.assertTrue(entries[path].startswith("-rw-r--r--"), entries[path])

        root = tempfile.mkdtemp(prefix="quillet-deb-x-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        run(["dpkg-deb", "-x", self.deb, root])
        entry = os.path.join(root, "usr/share/applications/org.example.quillet.desktop")
        run(["desktop-file-validate", entry])
        with open(entry, encoding="utf-8") as f:
            lines = f.read().splitlines()
        # Found on PATH at /usr/bin, wherever the desktop runs it from.
        self.assertIn("Exec=quillet", lines)
        self.assertIn("TryExec=quillet", lines)
        self.assertIn("Icon=quillet", lines)
        run(["appstreamcli", "validate", "--no-net",
             os.path.join(root, "usr/share/metainfo/org.example.quillet.metainfo.xml")])
        for name, source in (("readme.txt", "app/readme.txt"), ("engines.ini", "app/engines.ini")):
            with open(os.path.join(SOURCE, source), "rb") as f, \
                    open(os.path.join(root, "usr/share/doc/quillet", name), "rb") as g:
                self.assertEqual(f.read(), g.read())
        with gzip.open(os.path.join(root, "usr/share/doc/quillet/changelog.gz"), "rt") as f:
            self.assertTrue(f.readline().startswith(f"quillet ({self.field('Version')})"))
        run(["strip", "--strip-all", "-o", os.path.join(root, "restripped"), os.path.join(root, "usr/bin/quillet")])
        self.assertEqual(os.path.getsize(os.path.join(root, "usr/bin/quillet")),
                         os.path.getsize(os.path.join(root, "restripped")), "the program is not stripped")



class DebInstalledBarTest(PackageTestCase):

    def test_bar_from_an_unwritable_usr_keeps_its_files_in_the_xdg_folders(self):
        work = tempfile.mkdtemp(prefix="quillet-deb-run-")
        self.addCleanup(shutil.rmtree, work, ignore_errors=True)
        root = os.path.join(work, "root")
        run(["dpkg-deb", "-x", self.deb, root])
        usr = os.path.join(root, "usr")
        if os.geteuid() == 0:
            if not os.environ.get(PRIVATE_MOUNTS_ENV):
                self.skipTest("root outside a private mount namespace")
            run(["mount", "--bind", usr, usr])
            self.addCleanup(run, ["umount", "--lazy", usr], check=False)
            run(["mount", "-o", "remount,bind,ro", usr])
        else:
            for folder, _, _ in os.walk(usr):
                os.chmod(folder, 0o555)
            self.addCleanup(lambda: [os.chmod(f, 0o755) for f, _, _ in os.walk(usr)])
        shipped = files_under(root)

        desktop = harness.Desktop(os.path.join(work, "desktop"), file_manager=False)
        self.addCleanup(desktop.close)
        env = desktop.env  # what the bar is started with
        config = os.path.join(work, "config")
        state = os.path.join(work, "state")
        env.update(XDG_CONFIG_HOME=config, XDG_STATE_HOME=state, HOME=os.path.join(work, "home"))
        os.makedirs(env["HOME"])
        bar = desktop.spawn([os.path.join(usr, "bin", "quillet")], name="quillet", log="quillet.log",
                            cwd=work)
        harness.wait_until(lambda: desktop.find_windows(harness.BAR_TITLE_RE, visible=True), "the bar's window")
        bar.popen.send_signal(signal.SIGTERM)  # the end of the session: the bar saves and ends
        try:
            self.assertEqual(0, bar.wait())
        except subprocess.TimeoutExpired:
            self.fail("the bar did not end after SIGTERM: an error box about saving its files? "
                      f"(files in its install: {sorted(files_under(root) - shipped)})")

        self.assertEqual(shipped, files_under(root), "the bar wrote into its install")
        self.assertTrue(os.path.isfile(os.path.join(config, "quillet", "settings.ini")))
        self.assertTrue(os.path.isfile(os.path.join(state, "quillet", "history.dat")))


def main():
    global SOURCE, BUILD, harness
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("names", nargs="*", help="classes or tests to run (default: all)")
    args = parser.parse_args()
    if os.geteuid() == 0 and not os.environ.get(PRIVATE_MOUNTS_ENV) and shutil.which("unshare"):
        os.environ[PRIVATE_MOUNTS_ENV] = "1"
        os.execvp("unshare", ["unshare", "--mount", "--propagation", "private", sys.executable] + sys.argv)
    SOURCE = os.path.abspath(args.source_dir)
    BUILD = os.path.abspath(args.build_dir)
    sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
    from desktops import x11 as e2e_harness
    harness = e2e_harness
    unittest.main(module=sys.modules[__name__], argv=[sys.argv[0]] + args.names, verbosity=2)


if __name__ == "__main__":
    main()
