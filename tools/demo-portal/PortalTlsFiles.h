#pragma once

#include <QString>

// The demo portal's TLS files in its state folder: its own certificate authority (ca.pem and
// ca-key.pem, made once and kept, so that a client told to trust it once keeps trusting it), and
// server.pem, a server certificate for 127.0.0.1 and localhost issued by that authority, with
// its key, made afresh at every start.
struct PortalTlsFiles
{
    QString caCertificate;
    QString server;

    // The default state folder: $XDG_STATE_HOME/quorvel-demo-portal, else
    // ~/.local/state/quorvel-demo-portal.
    static QString defaultFolder();
    // Makes what is missing in folder (created, private to the user); on failure says why.
    static bool prepare(const QString &folder, PortalTlsFiles *files, QString *error);
};
