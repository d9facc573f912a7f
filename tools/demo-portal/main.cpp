// quorvel-demo-portal: plays the portal's operator on 127.0.0.1 for trying Quorvel out and for
// its end-to-end tests: the login service and the portal web site on one port.

#include "AccountBook.h"
#include "GbkText.h"
#include "PortalServer.h"
#include "PortalTlsFiles.h"
#include "RequestLog.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads one line from standard input, without echo when a person types it at a terminal.
std::string readPassword()
{
    termios saved {};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fputs("Password: ", stderr);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

int hashPassword()
{
    const std::string password = readPassword();
    const QByteArray hash =
        AccountBook::hashPassword(GbkText::fromUnicode(QString::fromStdString(password)));
    if (hash.isEmpty()) {
        std::fputs("quorvel-demo-portal: cannot hash the password\n", stderr);
        return 1;
    }
    std::printf("%s\n", hash.constData());
    return 0;
}

// The TLS files, and the authority's path for the user to give Quorvel.
bool startTls(PortalServer &server, const QString &stateFolder, QString *error)
{
    PortalTlsFiles files;
    if (!PortalTlsFiles::prepare(stateFolder, &files, error) || !server.useTls(files.server, error))
        return false;
    std::printf("certificate authority %s\n", qPrintable(files.caCertificate));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvel-demo-portal"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Demo portal for Quorvel on 127.0.0.1: the login service at %1 and the portal web site.\n"
            "Prints \"listening on http://127.0.0.1:PORT\" (https with --tls) once it accepts connections, then one line "
            "per request: time, method, target, status and, for a login, the account and the kind of "
            "reply. SIGTERM or SIGINT stops it.")
            .arg(QLatin1String(PortalServer::LoginPath)));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"),
        QStringLiteral("Port on 127.0.0.1 (default %1; 0 takes a free port).")
            .arg(PortalServer::DefaultPort),
        QStringLiteral("port"), QString::number(PortalServer::DefaultPort));
    const QCommandLineOption accountsOption(
        QStringLiteral("accounts"),
        QStringLiteral("Account file (default: quorvel-demo-portal.accounts beside the program)."),
        QStringLiteral("file"),
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QStringLiteral("quorvel-demo-portal.accounts")));
    const QCommandLineOption hashOption(
        QStringLiteral("hash-password"),
        QStringLiteral(
            "Read a password from standard input, print its hash for the account file, and exit."));
    const QCommandLineOption tlsOption(
        QStringLiteral("tls"),
        QStringLiteral(
            "Serve https: with a certificate authority of its own (made once in the state "
            "folder; its path is printed at start) and a server certificate it issues."));
    const QCommandLineOption stateOption(QStringLiteral("state"),
                                         QStringLiteral("State folder for --tls (default: %1).")
                                             .arg(PortalTlsFiles::defaultFolder()),
                                         QStringLiteral("folder"), PortalTlsFiles::defaultFolder());
    parser.addOptions({ portOption, accountsOption, hashOption, tlsOption, stateOption });
    parser.process(app);

    if (parser.isSet(hashOption))
        return hashPassword();

    bool portIsNumber = false;
    const int port = parser.value(portOption).toInt(&portIsNumber);
    if (!portIsNumber || port < 0 || port > 65535) {
        std::fprintf(stderr, "quorvel-demo-portal: not a port: %s\n",
                     qPrintable(parser.value(portOption)));
        return 2;
    }

    AccountBook accounts;
    QString error;
    if (!accounts.load(parser.value(accountsOption), &error)) {
        std::fprintf(stderr, "quorvel-demo-portal: %s\n", qPrintable(error));
        return 1;
    }

    RequestLog log(stdout);
    PortalServer server(accounts, log);
    if (parser.isSet(tlsOption) && !startTls(server, parser.value(stateOption), &error)) {
        std::fprintf(stderr, "quorvel-demo-portal: %s\n", qPrintable(error));
        return 1;
    }
    if (!server.listen(port, &error)) {
        std::fprintf(stderr, "quorvel-demo-portal: %s\n", qPrintable(error));
        return 1;
    }

    // SIGTERM and SIGINT stay pending, in every thread, until the accepting loop takes them:
    // no handler runs in the middle of the server's work.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("listening on %s\n", server.origin().constData());
    std::fflush(stdout);
    server.run([&stopSignals] {
        const timespec noWait {};
        return sigtimedwait(&stopSignals, nullptr, &noWait) > 0;
    });
    return 0;
}
