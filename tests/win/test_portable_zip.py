#!/usr/bin/env python3
"""The portable zip a Windows user downloads: one folder named after the version, holding the
program, its readme and the example engines.ini with Windows line ends, and nothing else.

    test_portable_zip.py --cmake cmake --exe quillet.exe --source-dir . --version 1.3
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pe_image import RT_GROUP_ICON, RT_MANIFEST, RT_VERSION, PeImage  # noqa: E402

ARGS = None


class PortableZipTest(unittest.TestCase):

    def setUp(self):
        self.out = tempfile.mkdtemp(prefix="quillet-zip-")
        self.addCleanup(shutil.rmtree, self.out, ignore_errors=True)

    def pack(self, exe, strip=None):
        done = subprocess.run(
            [ARGS.cmake, f"-DEXE={exe}", f"-DSOURCE_DIR={ARGS.source_dir}", f"-DVERSION={ARGS.version}",
             f"-DOUTPUT_DIR={self.out}"] + ([f"-DSTRIP={strip}"] if strip else []) +
            ["-P", os.path.join(ARGS.source_dir, "packaging/win/PortableZip.cmake")],
            capture_output=True, text=True, timeout=300)
        return done

    def test_stripped_program_keeps_its_imports_and_resources(self):
        if not ARGS.strip:
            self.skipTest("no strip tool given")
        done = self.pack(ARGS.exe, strip=ARGS.strip)
        self.assertEqual(0, done.returncode, f"packing failed: {done.stderr}")
        folder = f"quillet-{ARGS.version}-win64"
        with zipfile.ZipFile(os.path.join(self.out, folder + ".zip")) as archive:
            packed = archive.read(f"{folder}/quillet.exe")
        with open(ARGS.exe, "rb") as f:
            built = PeImage(f.read())
        stripped = PeImage(packed)
        self.assertLess(len(packed), len(built.data))
        self.assertEqual(built.imported_dlls(), stripped.imported_dlls())
        for kind in (RT_MANIFEST, RT_GROUP_ICON, RT_VERSION):
            with self.subTest(resource=kind):
                self.assertEqual(built.resources()[kind], stripped.resources()[kind])

    def test_zip_holds_the_portable_folder(self):
        done = self.pack(ARGS.exe)
        self.assertEqual(0, done.returncode, f"packing failed: {done.stderr}")
        folder = f"quillet-{ARGS.version}-win64"
        path = os.path.join(self.out, folder + ".zip")
        self.assertEqual([folder + ".zip"], os.listdir(self.out), "the zip alone, no staging left")
        with zipfile.ZipFile(path) as archive:
            files = sorted(n for n in archive.namelist() if not n.endswith("/"))
            self.assertEqual([f"{folder}/engines.ini", f"{folder}/quillet.exe", f"{folder}/readme.txt"], files)
            with open(ARGS.exe, "rb") as f:
                self.assertEqual(f.read(), archive.read(f"{folder}/quillet.exe"))
            for name in ("readme.txt", "engines.ini"):
                with self.subTest(name):
                    packed = archive.read(f"{folder}/{name}")
                    with open(os.path.join(ARGS.source_dir, "app", name), "rb") as f:
                        source = f.read()
                    self.assertEqual(source.replace(b"\r\n", b"\n").split(b"\n"), packed.split(b"\r\n"))
                    self.assertNotIn(b"\n", packed.replace(b"\r\n", b""), "a bare LF left")

    def test_missing_program_packs_nothing(self):
        done = self.pack(os.path.join(self.out, "missing.exe"))
        self.assertNotEqual(0, done.returncode)
        self.assertIn("no program at", done.stderr)
        self.assertEqual([], os.listdir(self.out))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--strip", help="the strip tool for Windows programs")
    ARGS, rest = parser.parse_known_args()
    ARGS.source_dir = os.path.abspath(ARGS.source_dir)
    ARGS.exe = os.path.abspath(ARGS.exe)
    if not os.path.isfile(ARGS.exe):
        print(f"no program at {ARGS.exe}", file=sys.stderr)
        return 1
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
