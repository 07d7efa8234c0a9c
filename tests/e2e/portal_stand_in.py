#!/usr/bin/env python3
"""A desktop portal of the tests' own on the session bus: org.freedesktop.portal.Desktop with the
GlobalShortcuts interface and its request/response flow, the host registry, and the Session
objects. Every call it gets is written to RECORD as one JSON object a line.

    portal_stand_in.py RECORD MODE

MODE: grant      answers every request; binds what it is asked, naming the trigger as a desktop
                 would ("LOGO+S" is "Meta+S")
      refuse     as grant, but the user cancels the binding dialog
      bare       owns the name, but offers no GlobalShortcuts (an older portal)
      silent     takes every call and never answers
      wrong-types  answers every request, and fires the shortcut, with values of other D-Bus types
                 than the interface's
      close      as grant, then closes each session once its shortcut is bound
      exit       as grant, then leaves the bus once the shortcut is bound

The test fires the shortcut with
    dbus-send --session --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \\
        org.quillet.test.PortalControl.Activate string:<activation token>
"""
import json
import sys

import dbus
import dbus.lowlevel
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
SHORTCUTS = "org.freedesktop.portal.GlobalShortcuts"
REQUEST = "org.freedesktop.portal.Request"
SESSION = "org.freedesktop.portal.Session"
REGISTRY = "org.freedesktop.host.portal.Registry"
CONTROL = "org.quillet.test.PortalControl"

MODIFIER_NAMES = {"CTRL": "Ctrl", "ALT": "Alt", "SHIFT": "Shift", "LOGO": "Meta"}


def plain(value):
    """D-Bus values as JSON ones."""
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (int, dbus.Byte)):
        return int(value)
    return str(value)


def described(trigger):
    return "+".join(MODIFIER_NAMES.get(part, part) for part in str(trigger).split("+"))


class Request(dbus.service.Object):
    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class WrongRequest(dbus.service.Object):
    """A Response whose results are a list of texts, not a{sv}."""
    @dbus.service.signal(REQUEST, signature="uas")
    def Response(self, response, results):
        pass


class Session(dbus.service.Object):
    def __init__(self, portal, bus, path):
        super().__init__(bus, path)
        self.portal = portal
        self.path = path

    @dbus.service.signal(SESSION, signature="a{sv}")
    def Closed(self, details):
        pass

    @dbus.service.method(SESSION, in_signature="", out_signature="")
    def Close(self):
        self.portal.record("Close", session=self.path)
        self.portal.sessions.pop(self.path, None)
        self.remove_from_connection()


def sender_path(sender):
    return sender[1:].replace(".", "_")


class Portal(dbus.service.Object):
    def __init__(self, bus, record_path, mode):
        super().__init__(bus, PATH)
        self.bus = bus
        self.record_path = record_path
        self.mode = mode
        self.sessions = {}  # path -> bound shortcuts
        self.session_objects = {}
        self.pending = []   # calls left unanswered in silent mode

    def record(self, call, **details):
        with open(self.record_path, "a", encoding="utf-8") as f:
            f.write(json.dumps({"call": call, **details}) + "\n")

    def respond_later(self, sender, token, response, results, then=None):
        path = f"{PATH}/request/{sender_path(sender)}/{token}"
        request = (WrongRequest if self.mode == "wrong-types" else Request)(self.bus, path)

        def send():
            if self.mode == "wrong-types":
                request.Response(dbus.UInt32(response), dbus.Array(list(results), signature="s"))
            else:
                request.Response(dbus.UInt32(response), dbus.Dictionary(results, signature="sv"))
            request.remove_from_connection()
            if then:
                then()
            return False
        # After the method's reply, as a real portal does.
        GLib.idle_add(send)
        return request.__dbus_object_path__

    @dbus.service.method(REGISTRY, in_signature="sa{sv}", out_signature="",
                         async_callbacks=("reply", "error"))
    def Register(self, app_id, options, reply=None, error=None):
        self.record("Register", app_id=str(app_id))
        if self.mode == "silent":
            self.pending.append((reply, error))
            return
        reply()

    @dbus.service.method(SHORTCUTS, in_signature="a{sv}", out_signature="o", sender_keyword="sender",
                         async_callbacks=("reply", "error"))
    def CreateSession(self, options, sender=None, reply=None, error=None):
        self.record("CreateSession", options=plain(options))
        if self.mode == "bare":
            return error(dbus.exceptions.DBusException(
                "No such interface", name="org.freedesktop.DBus.Error.UnknownMethod"))
        if self.mode == "silent":
            self.pending.append((reply, error))
            return
        session = f"{PATH}/session/{sender_path(sender)}/{options['session_handle_token']}"
        self.sessions[session] = []
        self.session_objects[session] = Session(self, self.bus, session)
        reply(dbus.ObjectPath(self.respond_later(sender, options["handle_token"], 0,
                                                 {"session_handle": dbus.String(session)})))

    @dbus.service.method(SHORTCUTS, in_signature="oa(sa{sv})sa{sv}", out_signature="o",
                         sender_keyword="sender")
    def BindShortcuts(self, session, shortcuts, parent_window, options, sender=None):
        self.record("BindShortcuts", session=str(session), shortcuts=plain(shortcuts))
        token = options["handle_token"]
        if self.mode == "refuse" or str(session) not in self.sessions:
            return self.respond_later(sender, token, 1, {})
        bound = [(str(name), {"description": props.get("description", ""),
                              "trigger_description": described(props.get("preferred_trigger", ""))})
                 for name, props in shortcuts]
        self.sessions[str(session)] = bound
        results = {"shortcuts": dbus.Array(
            [dbus.Struct((name, dbus.Dictionary(props, signature="sv"))) for name, props in bound],
            signature="(sa{sv})")}
        return self.respond_later(sender, token, 0, results, then=self.after_binding(str(session)))

    def after_binding(self, session):
        """What the misbehaving modes do once a shortcut is bound."""
        if self.mode == "close":
            def close():
                self.record("Closed", session=session)
                self.sessions.pop(session, None)
                closing = self.session_objects.pop(session, None)
                if closing is not None:
                    closing.Closed(dbus.Dictionary({}, signature="sv"))
                    closing.remove_from_connection()
            return close
        if self.mode == "exit":
            def leave():
                self.record("Exit")
                # After the Response has left.
                GLib.timeout_add(100, self.loop.quit)
            return leave
        return None

    @dbus.service.signal(SHORTCUTS, signature="osta{sv}")
    def Activated(self, session, shortcut_id, timestamp, options):
        pass

    def WrongActivated(self, session, shortcut_id, timestamp, options):
        """Activated with its options as text, not a{sv}."""
        signal = dbus.lowlevel.SignalMessage(PATH, SHORTCUTS, "Activated")
        signal.append(session, shortcut_id, timestamp, options, signature="osts")
        self.bus.send_message(signal)

    @dbus.service.method(CONTROL, in_signature="s", out_signature="u")
    def Activate(self, token):
        """Fires every bound `summon`; answers how many sessions had one."""
        fired = 0
        for session, bound in list(self.sessions.items()):
            if self.mode == "wrong-types":
                # Every session, bound or not: the types are what is tried.
                self.WrongActivated(dbus.ObjectPath(session), "summon", dbus.UInt64(0), dbus.String(token))
                fired += 1
                continue
            for name, _ in bound:
                self.Activated(dbus.ObjectPath(session), name, dbus.UInt64(0),
                               dbus.Dictionary({"activation_token": dbus.String(token)}, signature="sv"))
                fired += 1
        self.record("Activate", fired=fired)
        return dbus.UInt32(fired)


class BarePortal(dbus.service.Object):
    """A portal object with none of the interfaces asked for."""

    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="", out_signature="")
    def ReadAll(self):
        pass


def main():
    record_path, mode = sys.argv[1], sys.argv[2]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    if mode == "bare":
        BarePortal(bus, PATH)
    else:
        Portal(bus, record_path, mode).loop = loop
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
