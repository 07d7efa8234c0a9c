"""The bar's Win32 window styles: a caption without a system menu, a tool window, always on top.
These are Windows' own; what the bar asks of an X window manager is x11/test_x11_window_hints.py."""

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
