#pragma once

#include <QByteArray>

// The session bus address each of the two D-Bus libraries in the process would connect to when
// nothing is said: DBUS_SESSION_BUS_ADDRESS when set; else the bus socket of the user's runtime
// folder, where it is a socket of this user's. libdbus (Qt's D-Bus) looks only in
// $XDG_RUNTIME_DIR; GLib's GDBus (the keyring library's) looks in the folder
// g_get_user_runtime_dir() gives, which is the user's cache folder when XDG_RUNTIME_DIR is not
// set. Empty where the library would find none there and start one of its own (libdbus and GDBus
// then run dbus-launch), which answers.
struct SessionBusAddress
{
    QByteArray libdbus;
    QByteArray gdbus;

    static SessionBusAddress inUse();
};
