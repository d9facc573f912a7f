#!/usr/bin/python3
# silent-dbus-service.py NAME
# Takes NAME on the session bus and never answers a call made to it: what a service looks like
# that has hung in the middle of its work. (The bus library still answers a Peer ping, as a live
# service process does.) Prints "ready" once the name is its own, then the name of each call it
# holds.
import sys

import dbus
import dbus.lowlevel
import dbus.mainloop.glib
from gi.repository import GLib

dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
held = []


def swallow(connection, message):
    if message.get_type() == dbus.lowlevel.MESSAGE_TYPE_METHOD_CALL:
        held.append(message)
        print(message.get_member(), flush=True)
        return dbus.lowlevel.HANDLER_RESULT_HANDLED
    return dbus.lowlevel.HANDLER_RESULT_NOT_YET_HANDLED


bus.add_message_filter(swallow)
if bus.request_name(sys.argv[1], dbus.bus.NAME_FLAG_DO_NOT_QUEUE) != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("silent-dbus-service.py: %s is taken" % sys.argv[1])
print("ready", flush=True)
GLib.MainLoop().run()
