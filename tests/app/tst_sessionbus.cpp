#include "SessionBus.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>

namespace {

// A listening unix socket at path (or, with abstract, under that name in the abstract
// namespace). Silent: the kernel takes connections into its backlog and nothing ever answers.
// Answering: a thread takes the first connection, reads and answers as a bus refusing the
// authentication would.
class BusSocket
{
public:
    BusSocket(const QByteArray &name, bool abstract, bool answering)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), name.constData(), size_t(name.size()));
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + name.size() + 1);
        m_listening =
            bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0 && listen(m_fd, 8) == 0;
        if (m_listening && answering) {
            m_answerer = std::thread([fd = m_fd] {
                const int peer = accept(fd, nullptr, nullptr);
                if (peer < 0)
                    return;
                char request[64];
                if (read(peer, request, sizeof request) > 0)
                    (void)!write(peer, "REJECTED EXTERNAL\r\n", 19);
                close(peer);
            });
        }
    }
    ~BusSocket()
    {
        shutdown(m_fd, SHUT_RDWR);
        if (m_answerer.joinable())
            m_answerer.join();
        close(m_fd);
    }
    bool listening() const { return m_listening; }

private:
    int m_fd = -1;
    bool m_listening = false;
    std::thread m_answerer;
};

constexpr int kBoundMs = 300;

} // namespace

// The start-up question to the session bus: does it answer within the bound?
class tst_SessionBus : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void silentBusIsTakenAwayForTheRun();
    void busTheLibrariesWouldFindIsAsked_data();
    void busTheLibrariesWouldFindIsAsked();
};

void tst_SessionBus::answers_data()
{
    QTest::addColumn<QString>(
        "address"); // {path}: a socket in a fresh folder, {name}: an abstract name
    QTest::addColumn<QString>("bus"); // what listens there: none, silent, answering
    QTest::addColumn<bool>("abstract");
    QTest::addColumn<bool>("answers");

    QTest::newRow("answering") << "unix:path={path}"
                               << "answering" << false << true;
    QTest::newRow("answering, with a guid") << "unix:path={path},guid=0123456789abcdef"
                                            << "answering" << false << true;
    QTest::newRow("silent") << "unix:path={path}"
                            << "silent" << false << false;
    QTest::newRow("silent, abstract") << "unix:abstract={name}"
                                      << "silent" << true << false;
    QTest::newRow("silent, after an entry not asked")
        << "tcp:host=127.0.0.1,port=9;unix:path={path}"
        << "silent" << false << false;
    // Nothing listening fails at once for the bus library too: not taken for silence.
    QTest::newRow("nothing listening") << "unix:path={path}"
                                       << "none" << false << true;
    // Left to the bus library: no address, transports this cannot ask.
    QTest::newRow("no address") << ""
                                << "none" << false << true;
    QTest::newRow("tcp only") << "tcp:host=127.0.0.1,port=9"
                              << "none" << false << true;
    QTest::newRow("runtime directory") << "unix:runtime=yes"
                                       << "none" << false << true;
}

void tst_SessionBus::answers()
{
    QFETCH(QString, address);
    QFETCH(QString, bus);
    QFETCH(bool, abstract);
    QFETCH(bool, answers);

    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bus")));
    const QByteArray abstractName =
        "quorvel-test-bus-" + QByteArray::number(QCoreApplication::applicationPid());
    std::unique_ptr<BusSocket> socket;
    if (bus != QLatin1String("none")) {
        socket = std::make_unique<BusSocket>(abstract ? abstractName : path, abstract,
                                             bus == QLatin1String("answering"));
        QVERIFY(socket->listening());
    }
    const QByteArray text = address.replace(QLatin1String("{path}"), QString::fromLocal8Bit(path))
                                .replace(QLatin1String("{name}"), QString::fromLatin1(abstractName))
                                .toLocal8Bit();
    QCOMPARE(SessionBus::answers(text.isEmpty() ? nullptr : text.constData(), kBoundMs), answers);
}

void tst_SessionBus::silentBusIsTakenAwayForTheRun()
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bus")));
    BusSocket silent(path, false, false);
    QVERIFY(silent.listening());
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=" + path));
    SessionBus probe(kBoundMs);
    probe.settle();
    // Not unset: the bus libraries would look for the session's bus elsewhere and find it again.
    QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), QByteArray("disabled:"));
}

void tst_SessionBus::busTheLibrariesWouldFindIsAsked_data()
{
    QTest::addColumn<bool>("runtimeFolderSet"); // else GLib's fallback, the cache folder
    QTest::addColumn<bool>("answering");
    QTest::newRow("runtime folder's bus, silent") << true << false;
    QTest::newRow("cache folder's bus, silent") << false << false;
    QTest::newRow("runtime folder's bus, answering") << true << true;
}

void tst_SessionBus::busTheLibrariesWouldFindIsAsked()
{
    // No address announced: the libraries fall back to the bus socket of the user's runtime
    // folder (GLib's, without XDG_RUNTIME_DIR, in the cache folder). A silent one there is
    // taken away as an announced one is; an answering one is left to the libraries.
    QFETCH(bool, runtimeFolderSet);
    QFETCH(bool, answering);
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    BusSocket bus(folder + "/bus", false, answering);
    QVERIFY(bus.listening());
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    if (runtimeFolderSet) {
        qputenv("XDG_RUNTIME_DIR", folder);
    } else {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", folder);
    }
    SessionBus probe(kBoundMs);
    probe.settle();
    const QByteArray after = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("XDG_CACHE_HOME", cache);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QCOMPARE(after, answering ? QByteArray() : QByteArray("disabled:"));
}

QTEST_GUILESS_MAIN(tst_SessionBus)
#include "tst_sessionbus.moc"
