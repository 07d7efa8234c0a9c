"""The bar's Win32 window styles: a caption without a system menu, a tool window, always on top.
These are Windows' own; what the bar asks of an X window manager is x11/test_x11_window_hints.py."""

import os
import shutil

from desktops import wine
from desktops.wine import WineTestCase

WS_CAPTION = 0x00C00000
WS_SYSMENU = 0x00080000
WS_EX_TOPMOST = 0x00000008
WS_EX_TOOLWINDOW = 0x00000080


class BarWindowTest(WineTestCase):

    def test_bar_is_a_topmost_tool_window_without_a_system_menu(self):
        bar = self.start_bar()
        window = bar.window()
        for label, ok in [("a caption", window["style"] & WS_CAPTION == WS_CAPTION),
                          ("no system menu", not window["style"] & WS_SYSMENU),
                          ("a tool window", window["exstyle"] & WS_EX_TOOLWINDOW),
                          ("always on top", window["exstyle"] & WS_EX_TOPMOST)]:
            with self.subTest(label):
                self.assertTrue(ok, window)

    def test_a_dll_planted_beside_the_program_is_never_loaded(self):
        # A portable copy unpacked into Downloads lies beside whatever else was downloaded there.
        planted = os.path.join(os.path.dirname(wine.PROBE), "quillet_e2e_planted.dll")
        self.assertTrue(os.path.isfile(planted), f"the planted DLL was not built: {planted}")
        appdir = self.make_appdir()
        shutil.copy2(planted, os.path.join(appdir, "oleacc.dll"))
        bar = self.start_bar(appdir=appdir)
        # A screen reader's question is what makes the bar load the accessibility DLL.
        self.desktop.wait_spoken(bar.title(), "push button", "Google Search (Click or press F1 to change)")
        self.assertFalse(os.path.exists(os.path.join(appdir, "planted-dll-ran")), "the planted oleacc.dll ran")
