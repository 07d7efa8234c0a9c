"""A desktop with no file manager on the session bus: the file's folder is opened instead. Windows
always has Explorer."""

import os

from desktops.x11 import E2ETestCase, local_path, wait_until


class RevealWithoutFileManagerTest(E2ETestCase):
    file_manager = False

    def test_containing_folder_is_opened_when_no_file_manager_answers(self):
        folder = self.desktop.path("Pictures")
        os.makedirs(folder)
        path = os.path.join(folder, "holiday.png")
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n")
        bar = self.start_bar()
        bar.summon()
        self.desktop.type(path)
        self.desktop.key("Return")
        opened = wait_until(self.desktop.opened, "the folder to be opened")
        self.assertEqual(1, len(opened), opened)
        self.assertEqual(folder, local_path(opened[0][0]).rstrip("/"))
        self.assertTrue(bar.shown())
