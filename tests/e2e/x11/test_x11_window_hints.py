"""What the bar asks of an X window manager: only X has _MOTIF_WM_HINTS; the Windows face draws
its own caption, which has no close button."""

from desktops.x11 import E2ETestCase


class WindowHintsTest(E2ETestCase):

    def test_caption_asks_for_no_close_button(self):
        # The window manager is told which functions the bar has: moving, no closing. Some window
        # managers (openbox among them) draw a close button anyway; closing then only hides.
        bar = self.start_bar()
        hints = self.desktop.motif_hints(bar.wid)
        self.assertIsNotNone(hints, "the bar sets no _MOTIF_WM_HINTS")
        mwm_hints_functions, mwm_func_all, mwm_func_move, mwm_func_close = 0x1, 0x1, 0x4, 0x20
        flags, functions = hints[0], hints[1]
        self.assertTrue(flags & mwm_hints_functions, f"the hints name no functions: {hints}")
        self.assertFalse(functions & mwm_func_all, f"all functions offered: {hints}")
        self.assertTrue(functions & mwm_func_move, f"the bar cannot be moved: {hints}")
        self.assertFalse(functions & mwm_func_close, f"the bar offers a close function: {hints}")
