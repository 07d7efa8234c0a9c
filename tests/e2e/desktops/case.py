"""The test case every scenario derives from: a private desktop of the runner's kind per test (or
of the kind a desktop-only scenario names), the program copied into an AppDir on it, and on failure
a screenshot, the program's output and the files it wrote in ARTEFACTS/<test id>/."""

import contextlib
import importlib
import os
import re
import shutil
import tempfile
import unittest

from . import common

# Set by the runner from its --desktop option: "x11" or "wine".
DESKTOP = None

SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:")


def driver(name=None):
    """The module that drives desktops of kind `name` (the runner's kind by default)."""
    return importlib.import_module(f"desktops.{name or DESKTOP}")


class UserTestCase(unittest.TestCase):
    """A user at a desktop. `desktop_kind` pins a desktop-only scenario to its desktop; otherwise the
    runner's --desktop chooses. `desktop_options` go to the desktop's constructor."""

    desktop_kind = None
    desktop_options = {}
    #: False for a check of the desktop itself, which runs without the program.
    needs_bar = True

    @classmethod
    def driver(cls):
        return driver(cls.desktop_kind)

    @property
    def on(self):
        """The kind of desktop this test runs on: "x11" or "wine"."""
        return self.driver().KIND

    def setUp(self):
        drv = self.driver()
        if drv.EXE is None and self.needs_bar:
            self.skipTest("no program of this desktop in this build")
        shutil.rmtree(os.path.join(common.ARTEFACTS, self.id()), ignore_errors=True)
        self.root = tempfile.mkdtemp(prefix=f"quillet-e2e-{drv.KIND}-")
        self.desktop = None
        self.addCleanup(self._finish)
        self.desktop = drv.new_desktop(self.root, **self.desktop_options)

    def make_appdir(self, files=None, name="AppDir"):
        """A folder holding the program (and its readme) and `files` ({name: text or bytes})."""
        exe = self.driver().EXE
        appdir = self.desktop.path(name)
        os.makedirs(appdir)
        shutil.copy2(exe, os.path.join(appdir, self.driver().EXE_NAME))
        readme = os.path.join(os.path.dirname(exe), "readme.txt")
        if os.path.exists(readme):
            shutil.copy2(readme, appdir)
        for filename, content in (files or {}).items():
            with open(os.path.join(appdir, filename), "wb") as f:
                f.write(content.encode() if isinstance(content, str) else content)
        return appdir

    def start_bar(self, files=None, appdir=None, wait_shown=True, **options):
        """The program started from its AppDir (made with `files` unless given)."""
        bar = self.driver().Bar(self.desktop, appdir or self.make_appdir(files))
        return bar.start(wait_shown=wait_shown, **options)

    @contextlib.contextmanager
    def case(self, label, **params):
        """One row of a table: a subtest whose failure leaves its own screenshot."""
        with self.subTest(label, **params):
            try:
                yield
            except Exception:
                self._capture(re.sub(r"[^\w.-]+", "_", label))
                raise

    def _artefact_dir(self):
        path = os.path.join(common.ARTEFACTS, self.id())
        os.makedirs(path, exist_ok=True)
        return path

    def _capture(self, label):
        if self.desktop and "DISPLAY" in self.desktop.env:
            self.desktop.screenshot(os.path.join(self._artefact_dir(), f"{label}.png"))

    def _failed(self):
        # unittest records each failure (of the test or of one of its subtests) as it happens.
        result = self._outcome.result
        return any(test is self or getattr(test, "test_case", None) is self
                   for test, _ in result.errors + result.failures)

    def _sanitizer_reports(self):
        """Reports of AddressSanitizer, LeakSanitizer or UBSan in the program's output."""
        reports = []
        logs = self.desktop.path("logs")
        for name in sorted(os.listdir(logs)):
            if name.startswith("quillet"):
                with open(os.path.join(logs, name), errors="replace") as f:
                    reports += [line.strip() for line in f if SANITIZER_REPORT.search(line)]
        return reports

    def _finish(self):
        failed = self._failed()
        reports = []
        try:
            if failed and self.desktop:
                self._capture("screenshot")
        finally:
            if self.desktop:
                self.desktop.close()
                reports = self._sanitizer_reports()
        if failed or reports:
            dest = self._artefact_dir()
            for name in os.listdir(self.root):
                src = os.path.join(self.root, name)
                if name in ("logs",) or name.startswith("AppDir"):
                    shutil.copytree(src, os.path.join(dest, name), dirs_exist_ok=True,
                                    ignore=shutil.ignore_patterns(self.driver().EXE_NAME))
        shutil.rmtree(self.root, ignore_errors=True)
        if reports:
            raise AssertionError("the program's output holds sanitizer reports:\n" + "\n".join(reports))
