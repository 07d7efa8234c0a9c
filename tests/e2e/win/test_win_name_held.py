"""A start that finds the program's name held by another program: a named kernel object, which
only Windows has. Either kind of object is told in a box, never a silent end."""

from desktops.wine import BAR_TITLE_RE, WineTestCase


class NameHeldTest(WineTestCase):

    def test_name_held_by_another_program_is_said(self):
        # Another program's event object named "Quillet": no copy of the bar will ever answer, so
        # the start says why it ends instead of waiting and ending in silence.
        self.desktop.open_window("Holder", hold_event="Quillet")
        bar = self.start_bar(wait_shown=False)
        box = self.desktop.wait_window(r"^Quillet$", "the message box of the refused start")
        texts = [child["text"] for child in box["children"]]
        self.assertTrue(any(t.startswith("Quillet was not started: the name \"Quillet\" is held by another program")
                            for t in texts), texts)
        self.assertEqual([], self.desktop.windows(BAR_TITLE_RE), "no bar")
        self.desktop.key("Return")
        self.assertEqual(1, bar.wait_exit())

    def test_mutex_of_another_program_is_said(self):
        # A mutex passes for a running bar; only the wait for its window shows that none runs.
        holder = self.desktop.open_window("Holder", hold_mutex="Quillet")
        self.assertFalse(any(line.startswith("mutex refused") for line in holder.lines()), holder.lines())
        bar = self.start_bar(wait_shown=False)
        box = self.desktop.wait_window(r"^Quillet$", "the message box of the refused start")
        texts = [child["text"] for child in box["children"]]
        self.assertIn("Quillet was not started: the name \"Quillet\" is held by another program, and no running "
                      "Quillet answered.", texts)
        self.assertEqual([], self.desktop.windows(BAR_TITLE_RE), "no bar")
        self.desktop.key("Return")
        self.assertEqual(1, bar.wait_exit())
