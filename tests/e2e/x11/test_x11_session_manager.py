"""The bar under an X session manager (XSMP, quillet_e2e_session_manager): a logout's save request
saves and leaves the bar running, a logout called off keeps the hotkey working, the end of the
session ends the bar. Only X sessions have such a manager; Windows ends a session with messages
to every window (scenarios/test_session_end.py)."""

from desktops.x11 import E2ETestCase
from test_session_end import counters


class SessionManagerTest(E2ETestCase):
    """The bar registered with a session manager, as in a desktop session."""

    def start_in_session(self):
        session = self.desktop.start_session_manager()
        bar = self.start_bar({"history.dat": "from an earlier run\r\n"})
        session.wait_count("registered", 1, "the bar to register with the session manager")
        # Every new client is asked to save its state once; that is no logout.
        session.wait_count("save done 1", 1, "the first save request to be answered")
        return session, bar

    def test_logout_called_off_leaves_the_bar_running(self):
        session, bar = self.start_in_session()
        other = self.desktop.open_window()
        bar.summon()
        with self.case("the first save request is no end"):
            self.desktop.key("alt+F4")
            bar.wait_hidden()
            self.desktop.sync(bar.wid)
            self.assertTrue(bar.alive(), "Alt+F4 ended the program after the first save request")
        other.activate()
        bar.summon()
        bar.search("before the logout")

        session.send("logout")
        session.wait_count("save done 1", 2, "the bar to answer the logout's save request")
        with self.case("saved on the request"):
            self.assertEqual(("1", "6"), counters(bar))
            self.assertEqual(b"before the logout\r\nfrom an earlier run\r\n", bar.read("history.dat"))
        session.send("cancel")
        session.wait_count("cancelled", 1, "the logout to be called off")
        self.desktop.sync(bar.wid)
        self.assertTrue(bar.alive(), "the bar ended although the logout was called off")

        with self.case("the hotkey still summons the bar"):
            other.activate()
            bar.summon()
            bar.search("after the called-off logout")
            self.assertTrue(bar.alive())
        with self.case("after a called-off end, closing the bar ends it"):
            other.activate()
            bar.summon()
            self.desktop.key("alt+F4")
            self.assertEqual(0, bar.wait_exit())
            self.assertEqual(b"after the called-off logout\r\nbefore the logout\r\nfrom an earlier run\r\n",
                             bar.read("history.dat"))
            self.assertEqual(("2", "12"), counters(bar))

    def test_logout_then_the_end_of_the_session(self):
        session, bar = self.start_in_session()
        other = self.desktop.open_window()
        other.activate()
        bar.summon()
        bar.search("last search")
        session.send("logout")
        session.wait_count("save done 1", 2, "the bar to answer the logout's save request")
        session.send("die")
        self.assertEqual(0, bar.wait_exit())
        session.wait_count("closed", 1, "the bar to leave the session")
        self.assertEqual(b"last search\r\nfrom an earlier run\r\n", bar.read("history.dat"))
        self.assertEqual(("1", "6"), counters(bar))
