#!/usr/bin/env python3
"""What quillet.exe carries for a Windows user who unpacks it and runs it: it needs no DLL that
Windows does not ship, and it has its manifest, its icon and its version.

    test_exe_image.py --exe build/win-cross/bin/quillet.exe --version 1.3 [unittest options]
"""

import argparse
import os
import re
import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from pe_image import (RT_GROUP_ICON, RT_ICON, RT_MANIFEST, RT_VERSION, PeImage, icon_group,  # noqa: E402
                      icon_image_size, version_info)

EXE = None
VERSION = None

# What the loader may resolve before the program runs: the known DLLs, which Windows takes from
# its own folder only, and the common controls, which the manifest binds side by side. Any other
# DLL imported here would be looked for beside quillet.exe first (a planted copy would run).
WINDOWS_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "shell32.dll", "advapi32.dll", "ole32.dll", "oleaut32.dll",
    "comdlg32.dll", "shlwapi.dll", "imm32.dll", "msvcrt.dll",
    "comctl32.dll",
}
# The universal C runtime's API sets (api-ms-win-crt-*.dll) are Windows' own too.
API_SET = re.compile(r"^api-ms-win-[a-z0-9-]+\.dll$")

SUPPORTED_OS = {
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
}
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"


def windows_version(version):
    """1.3 -> 1.3.0.0"""
    parts = version.split(".")
    return ".".join(parts + ["0"] * (4 - len(parts)))


class ExeImageTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        with open(EXE, "rb") as f:
            cls.image = PeImage(f.read())
        cls.resources = cls.image.resources()

    def test_a_64_bit_windows_program(self):
        self.assertEqual(0x8664, self.image.machine, "machine")
        self.assertEqual(2, self.image.subsystem, "subsystem: a windowed program, no console")

    def test_hardened_by_the_build(self):
        # Set by the toolchain file, not left to the linker's defaults, which differ between versions.
        flags = [("ASLR (dynamic base)", 0x40), ("high-entropy 64-bit ASLR", 0x20), ("DEP (NX compatible)", 0x100)]
        for name, bit in flags:
            with self.subTest(name):
                self.assertTrue(self.image.dll_characteristics & bit, f"{name}: {self.image.dll_characteristics:#x}")
        _, relocations_size = self.image.directories[5]
        self.assertGreater(relocations_size, 0, "no relocations: the loader could not move the image")

    def test_imports_only_windows_own_dlls(self):
        dlls = [name.lower() for name in self.image.imported_dlls()]
        self.assertIn("kernel32.dll", dlls, "the import table was not read")
        foreign = [name for name in dlls if name not in WINDOWS_DLLS and not API_SET.match(name)]
        self.assertEqual([], foreign, "DLLs that are neither known DLLs nor side by side (load them from System32 on use)")

    def test_imports_nothing_only_some_uses_need(self):
        # The shell, COM and OLE automation serve a search, a screen reader or a per-user folder:
        # loaded from the system folder on first use, they cost a start nothing.
        dlls = {name.lower() for name in self.image.imported_dlls()}
        self.assertIn("user32.dll", dlls, "the import table was not read")
        self.assertEqual(set(), dlls & {"shell32.dll", "ole32.dll", "oleaut32.dll", "oleacc.dll"})

    def manifest(self):
        manifests = self.resources.get(RT_MANIFEST, {})
        self.assertEqual([1], list(manifests), "one manifest, the process's own (id 1)")
        return ElementTree.fromstring(manifests[1])

    def test_manifest_asks_for_common_controls_6(self):
        identities = [(e.get("name"), e.get("version"), e.get("publicKeyToken"))
                      for e in self.manifest().iter(ASM_V1 + "assemblyIdentity")]
        self.assertIn(("Microsoft.Windows.Common-Controls", "6.0.0.0", "6595b64144ccf1df"), identities)

    def test_manifest_declares_dpi_awareness_with_fallbacks(self):
        manifest = self.manifest()
        settings = {element.tag.split("}")[1]: (element.text or "").strip()
                    for element in manifest.iter() if element.tag.endswith(("}dpiAware", "}dpiAwareness"))}
        cases = [
            ("dpiAwareness", ["PerMonitorV2", "PerMonitor"]),
            ("dpiAware", ["true/pm"]),
        ]
        for name, expected in cases:
            with self.subTest(name):
                self.assertEqual(expected, [v.strip() for v in settings.get(name, "").split(",")])

    def test_manifest_names_the_supported_systems_and_runs_as_invoker(self):
        manifest = self.manifest()
        declared = {e.get("Id") for e in manifest.iter(COMPATIBILITY + "supportedOS")}
        for guid, system in SUPPORTED_OS.items():
            with self.subTest(system):
                self.assertIn(guid, declared)
        levels = [e.get("level") for e in manifest.iter(ASM_V3 + "requestedExecutionLevel")]
        self.assertEqual(["asInvoker"], levels)

    def test_icon_group_holds_four_sizes_of_the_program_icon(self):
        groups = self.resources.get(RT_GROUP_ICON, {})
        self.assertIn(1, groups, "the program icon (group 1)")
        self.assertEqual(1, min(groups, key=lambda n: (isinstance(n, str), n)),
                         "the program icon is the first group, which the shell shows")
        images = icon_group(groups[1])
        self.assertEqual([16, 32, 48, 256], sorted(width for width, *_ in images))
        icons = self.resources.get(RT_ICON, {})
        for width, height, bits, size, icon_id in images:
            with self.subTest(f"{width} pixels"):
                self.assertEqual(width, height)
                self.assertEqual(32, bits, "32-bit images (alpha)")
                self.assertIn(icon_id, icons)
                self.assertEqual(size, len(icons[icon_id]))
                real_width, real_height, kind = icon_image_size(icons[icon_id])
                self.assertEqual((width, width), (real_width, real_height))
                self.assertEqual("png" if width == 256 else "dib32", kind)

    def test_version_resource_names_the_product_and_its_version(self):
        versions = self.resources.get(RT_VERSION, {})
        self.assertEqual([1], list(versions))
        file_version, product_version, strings = version_info(versions[1])
        expected = windows_version(VERSION)
        self.assertEqual(expected, file_version)
        self.assertEqual(expected, product_version)
        for name, value in [("FileVersion", expected), ("ProductVersion", VERSION), ("ProductName", "Quillet"),
                            ("FileDescription", f"Quillet {VERSION}"), ("OriginalFilename", "quillet.exe")]:
            with self.subTest(name):
                self.assertEqual(value, strings.get(name))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--exe", required=True)
    parser.add_argument("--version", required=True, help="the project's version, e.g. 1.3")
    args, rest = parser.parse_known_args()
    global EXE, VERSION
    EXE, VERSION = args.exe, args.version
    if not os.path.isfile(EXE):
        print(f"no program at {EXE}", file=sys.stderr)
        return 1
    program = unittest.main(argv=[sys.argv[0]] + rest, exit=False, verbosity=2)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
