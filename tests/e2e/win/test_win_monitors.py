"""Two monitors: the bar comes up on the one being worked on, and its dialogs open on the bar's."""

from desktops.common import wait_until
from desktops.wine import TwoMonitorDesktop, WineTestCase

OPTIONS_OFFSET = (787, 260)  # the Options dialog's design place, from the work area's top-left


def centred_on(rect, monitor):
    x, y, w, h = rect
    mx, my, mw, mh = monitor
    return abs(x + w / 2 - (mx + mw / 2)) <= 1 and abs(y + h / 2 - (my + mh / 2)) <= 1


class TwoMonitorTest(WineTestCase):

    desktop_options = {"monitors": 2}

    def test_the_bar_and_options_come_up_on_the_monitor_being_worked_on(self):
        left, right = TwoMonitorDesktop.MONITORS
        bar = self.start_bar()

        # Wine's foreground window is what says where the user works (the pointer only without one).
        with self.case("a second start while a window on the left monitor has the keyboard"):
            self.desktop.open_window("Notes")
            bar.start_another()
            wait_until(lambda: centred_on(bar.window()["rect"], left),
                       "the bar centred on the left monitor", interval=0.3)

        with self.case("a second start while a window on the right monitor has the keyboard"):
            sheets = self.desktop.open_window("Sheets")
            self.desktop.move_window("Sheets", sheets.hwnd, right[0] + 100, 100)
            sheets.activate()
            bar.start_another()
            wait_until(lambda: centred_on(bar.window()["rect"], right),
                       "the bar centred on the right monitor", interval=0.3)

        with self.case("Options on the bar's monitor"):
            bar.take_keyboard()
            bar.open_menu_item("o")
            options = self.desktop.wait_dialog("Options", "the Options dialog")
            x, y = options.window["rect"][:2]
            # The work area is the whole output: KWin runs no panel here.
            self.assertEqual((right[0] + OPTIONS_OFFSET[0], right[1] + OPTIONS_OFFSET[1]), (x, y), options)
            self.desktop.key("Escape")
            options.wait_closed()
