#pragma once

#include "ChildProgram.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The demo portal program on a free port of 127.0.0.1, and what its request log says.
class DemoPortal
{
public:
    // One line of the request log: <time> <method> <target> <status>[ <detail>]
    struct Request
    {
        QByteArray method;
        QByteArray target;
        int status = 0;
        QByteArray detail;
    };

    // Starts the program with these arguments besides its port and waits until it accepts
    // connections; false with the reason otherwise.
    bool start(const QString &program, int timeoutMs, QString *error,
               const QStringList &arguments = {});
    // Asks it to stop (SIGTERM) and waits; true if it ended normally with exit code 0.
    bool stop(int timeoutMs, QString *error);

    bool isRunning() { return m_program.isRunning(); }
    quint16 port() const { return quint16(m_port); }
    QByteArray hostSetting() const; // "127.0.0.1:PORT", or "https://127.0.0.1:PORT" with --tls
    // With --tls, the certificate authority's file that it printed; else empty.
    QString caFile() const { return m_caFile; }

    // The requests logged so far, from the given index on.
    QList<Request> requests(qsizetype from = 0);
    // The login service calls and the portal home page requests among them.
    QList<Request> logins(qsizetype from = 0);
    QList<Request> portalPages(qsizetype from = 0);

    QByteArray output(); // all it has printed, for failure messages

private:
    void read();

    ChildProgram m_program;
    QList<Request> m_requests;
    qsizetype m_parsed = 0; // bytes of its output already parsed
    int m_port = 0;
    bool m_tls = false;
    QString m_caFile;
};
