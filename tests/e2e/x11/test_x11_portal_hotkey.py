"""The hotkey on a Wayland desktop: bound through a desktop portal (a stand-in of the tests' own on
the session bus), and the X11 grab wherever the portal is missing, bare or silent. Portals are the
Linux desktops' own; Windows registers a hotkey with the system alone."""

import json
import os
import socket
import subprocess
import time

from desktops.x11 import E2E, E2ETestCase, wait_until

SUMMON = ["summon", {"description": "Bring up the search bar", "preferred_trigger": "LOGO+S"}]


class PortalHotkeyTest(E2ETestCase):

    def wayland_session(self, portal_mode=None):
        """The bar's environment says Wayland; with `portal_mode`, the stand-in portal serves."""
        self.desktop.env["XDG_SESSION_TYPE"] = "wayland"
        self.record = self.desktop.path("logs", "portal.jsonl")
        if portal_mode is None:
            return
        # Debian's interpreter: python3-dbus and python3-gi are installed for it.
        portal = self.desktop.spawn(["/usr/bin/python3", os.path.join(E2E, "portal_stand_in.py"), self.record,
                                     portal_mode], name="portal stand-in", log="portal.log",
                                    stdout=subprocess.PIPE)
        if portal.popen.stdout.readline().strip() != b"ready":
            raise RuntimeError("the portal stand-in did not start; see portal.log")

    def calls(self, name=None):
        if not os.path.exists(self.record):
            return []
        with open(self.record, encoding="utf-8") as f:
            calls = [json.loads(line) for line in f if line.strip()]
        return [c for c in calls if name is None or c["call"] == name]

    def wait_calls(self, name, count=1):
        try:
            return wait_until(lambda: (lambda found: found if len(found) >= count else None)(self.calls(name)),
                              f"{count} {name} call(s) at the portal")
        except AssertionError as failure:
            raise AssertionError(f"{failure}; the portal had: {[c['call'] for c in self.calls()]}") from None

    def fire(self, token):
        out = self.desktop.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.portal.Desktop",
                                "/org/freedesktop/portal/desktop", "org.quillet.test.PortalControl.Activate",
                                f"string:{token}"])
        self.assertIn("uint32 1", out, "one bound shortcut fired")

    def assert_keys_reach(self, other, keys):
        """The combination reaches the focused window: nobody grabs it."""
        other.activate()
        before = other.key_count()
        self.desktop.key(keys)
        wait_until(lambda: other.keys_since(before), f"{keys} to reach the other window")

    def timed_start(self, label):
        started = time.monotonic()
        bar = self.start_bar()
        print(f"\n  start to a shown bar, {label}: {time.monotonic() - started:.2f} s", flush=True)
        return bar

    def test_the_portal_binds_summon_shows_the_bar_and_binds_again_after_options(self):
        self.desktop.start_accessibility()
        self.wayland_session("grant")
        bar = self.timed_start("portal answering")
        other = self.desktop.open_window()

        self.assertEqual("org.example.quillet", self.wait_calls("Register")[0]["app_id"])
        created = self.wait_calls("CreateSession")[0]
        self.assertEqual([SUMMON], created["options"]["shortcuts"])
        bound = self.wait_calls("BindShortcuts")[0]
        self.assertEqual([SUMMON], bound["shortcuts"])
        self.assertIn(created["options"]["session_handle_token"], bound["session"])
        # Register comes before anything else the bar asks the portal.
        self.assertEqual("Register", self.calls()[0]["call"])

        # The trigger the desktop granted is the one shown.
        wait_until(lambda: bar.title() == " Quillet (Meta+S)", "the granted trigger in the caption")

        # A new combination: the old session is closed and the new one bound in a new session.
        self.desktop.xdotool("windowactivate", "--sync", str(bar.wid))
        bar.wait_focused()
        self.tick_ctrl_in_options(bar)
        self.assertEqual(bound["session"], self.wait_calls("Close")[0]["session"])
        again = self.wait_calls("BindShortcuts", 2)[1]
        self.assertEqual("CTRL+LOGO+S", again["shortcuts"][0][1]["preferred_trigger"])
        self.assertEqual("CTRL+LOGO+S",
                         self.wait_calls("CreateSession", 2)[1]["options"]["shortcuts"][0][1]["preferred_trigger"])
        wait_until(lambda: bar.title() == " Quillet (Ctrl+Meta+S)", "the new granted trigger in the caption")

        self.desktop.key("Escape")
        bar.wait_hidden()
        # One source of summons: the X11 grab is gone once the portal has the shortcut.
        self.assert_keys_reach(other, "ctrl+super+s")
        self.desktop.sync(bar.wid)
        self.assertFalse(bar.shown())

        self.fire("portal-token-1")
        bar.wait_shown()
        bar.wait_focused()

        self.desktop.key("Escape")
        bar.wait_hidden()
        self.fire("portal-token-2")
        bar.wait_shown()
        bar.wait_focused()

    def test_bindings_the_user_declines_are_told_as_a_taken_hotkey(self):
        self.wayland_session("refuse")
        bar = self.start_bar()
        # Each refusal asks for the next fallback; after the last one the chosen one is told taken.
        asked = self.wait_calls("BindShortcuts", 4)
        self.assertEqual(["LOGO+S", "ALT+SHIFT+S", "ALT+SHIFT+Q", "ALT+SHIFT+J"],
                         [call["shortcuts"][0][1]["preferred_trigger"] for call in asked])
        wait_until(lambda: bar.text() == "Your hotkey (Win + S) is taken by another program: "
                                          "press F1, Options to choose another.",
                   "the welcome step naming the hotkey taken")
        self.assertEqual(" Quillet (Win + S)", bar.title())
        # Nothing of the bar's is left at the portal.
        self.assertEqual(self.calls("BindShortcuts")[0]["session"], self.wait_calls("Close")[0]["session"])

    def tick_ctrl_in_options(self, bar):
        """Options: tick Ctrl (Alt+T), OK. The keys go once the dialog answers a screen reader, so the
        toolkit has taken in that the freshly mapped dialog has the keyboard; the hotkey line shows
        that the box took the key before OK."""
        bar.open_menu_item("o")
        options = self.desktop.wait_windows("^Options$", "the Options dialog")[0]
        self.assert_spoken("Options", "label", "Win + S")
        self.desktop.key("alt+t")
        self.assert_spoken("Options", "label", "Ctrl + Win + S")
        self.desktop.key("Return")
        wait_until(lambda: not self.desktop.viewable(options), "the Options dialog to close")

    def hide_with_escape(self, bar):
        # Esc reaches the bar only while it has the keyboard; otherwise the bar would hide only at
        # the end of its welcome, some 20 s later.
        bar.click_caption()
        self.desktop.key("Escape")
        bar.wait_hidden()

    def assert_the_grab_serves(self, label):
        bar = self.timed_start(label)
        self.hide_with_escape(bar)
        self.desktop.open_window()
        bar.summon()
        self.assertEqual(" Quillet (Win + S)", bar.title())
        return bar

    def test_an_x11_session_asks_no_portal(self):
        self.wayland_session("grant")
        del self.desktop.env["XDG_SESSION_TYPE"]
        bar = self.assert_the_grab_serves("X11 session (for comparison)")
        self.desktop.sync(bar.wid)
        self.assertEqual([], self.calls())

    def test_without_a_portal_the_x11_hotkey_serves(self):
        self.wayland_session(None)
        self.assert_the_grab_serves("no portal on the bus")

    def test_a_portal_without_global_shortcuts_leaves_the_x11_hotkey(self):
        self.wayland_session("bare")
        self.assert_the_grab_serves("portal without the interface")
        self.assertEqual([], self.calls("BindShortcuts"))

    def test_a_portal_that_never_answers_delays_nothing(self):
        self.wayland_session("silent")
        bar = self.assert_the_grab_serves("portal that never answers")
        # The unanswered registration has run out and the session is being asked for: the grab
        # still serves.
        self.wait_calls("CreateSession")
        self.desktop.key("Escape")
        bar.wait_hidden()
        bar.summon()

    def test_a_portal_that_leaves_hands_the_hotkey_back_until_it_returns(self):
        self.wayland_session("exit")
        bar = self.start_bar()
        other = self.desktop.open_window()
        self.wait_calls("Exit")
        # The grab is back at once, and the caption names the combination again.
        wait_until(lambda: bar.title() == " Quillet (Win + S)", "the combination back in the caption")
        self.desktop.key("Escape")
        bar.wait_hidden()
        other.activate()
        bar.summon()

        # The portal comes back: the shortcut is bound there again, and summons through it.
        self.wayland_session("grant")
        self.wait_calls("BindShortcuts", 2)
        wait_until(lambda: bar.title() == " Quillet (Meta+S)", "the granted trigger in the caption")
        self.desktop.key("Escape")
        bar.wait_hidden()
        self.fire("portal-token-back")
        bar.wait_shown()

    def test_a_portal_closing_its_sessions_leaves_the_x11_hotkey(self):
        self.wayland_session("close")
        bar = self.start_bar()
        # Bound and closed twice: one new binding after the first closing, none after the second.
        self.wait_calls("Closed", 2)
        wait_until(lambda: bar.title() == " Quillet (Win + S)", "the combination back in the caption")
        self.hide_with_escape(bar)
        self.desktop.open_window()
        bar.summon()
        self.assertEqual(2, len(self.calls("CreateSession")))

    def test_a_portal_sending_other_types_is_not_read(self):
        self.wayland_session("wrong-types")
        bar = self.assert_the_grab_serves("portal sending other types")
        self.wait_calls("CreateSession")
        self.desktop.key("Escape")
        bar.wait_hidden()
        # Its Activated, too, is of other types (the session may be given up on by then: no matter).
        self.desktop.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.portal.Desktop",
                          "/org/freedesktop/portal/desktop", "org.quillet.test.PortalControl.Activate",
                          "string:portal-token-wrong"])
        self.desktop.sync(bar.wid)
        self.assertFalse(bar.shown())
        bar.summon()

    def test_a_session_bus_that_never_answers_delays_nothing(self):
        self.wayland_session(None)
        # Takes connections and never says a word.
        silent = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.addCleanup(silent.close)
        path = self.desktop.path("runtime", "silent-bus")
        silent.bind(path)
        silent.listen(16)
        self.desktop.env["DBUS_SESSION_BUS_ADDRESS"] = f"unix:path={path}"
        self.assert_the_grab_serves("session bus that never answers")
