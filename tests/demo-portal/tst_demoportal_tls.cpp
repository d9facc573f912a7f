// The demo portal with --tls against the login service client: its own authority, kept in its
// state folder, and the login over https with that authority trusted, or refused without it.
#include "ChildProgram.h"
#include "DemoPortal.h"
#include "LoginCall.h"
#include "LoginServiceProxy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

QString portalProgram()
{
    return QDir(qEnvironmentVariable("QUORVEL_BIN_DIR"))
        .filePath(QStringLiteral("quorvel-demo-portal"));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_DemoPortalTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void authorityIsPrintedAndKept();
    void loginOverTls();
    void refusedWithoutTheAuthority();
    void unusableStateFolder_data();
    void unusableStateFolder();

private:
    QString stateFolder() const { return m_dir.filePath(QStringLiteral("state")); }

    QTemporaryDir m_dir;
};

void tst_DemoPortalTls::initTestCase()
{
    // As the program does at start: a peer that drops a TLS connection fails a write, not the test.
    std::signal(SIGPIPE, SIG_IGN);
    QVERIFY(m_dir.isValid());
}

void tst_DemoPortalTls::cleanup()
{
    qunsetenv("QUORVEL_LOGIN_HOST");
    qunsetenv("QUORVEL_CA_FILE");
}

// Trusting the authority once is enough: a later start with the same state folder issues its
// server certificate from the same authority.
void tst_DemoPortalTls::authorityIsPrintedAndKept()
{
    QString error;
    QByteArray first;
    for (int run = 0; run < 2; ++run) {
        DemoPortal portal;
        QVERIFY2(
            portal.start(portalProgram(), 30000, &error,
                         { QStringLiteral("--tls"), QStringLiteral("--state"), stateFolder() }),
            qPrintable(error));
        QCOMPARE(portal.caFile(), QDir(stateFolder()).filePath(QStringLiteral("ca.pem")));
        QVERIFY(portal.hostSetting().startsWith("https://127.0.0.1:"));
        const QByteArray authority = contents(portal.caFile());
        QVERIFY(authority.startsWith("-----BEGIN CERTIFICATE-----"));
        if (run == 0)
            first = authority;
        else
            QCOMPARE(authority, first);
        QVERIFY2(portal.stop(30000, &error), qPrintable(error));
    }
    // Keys are the user's alone.
    for (const char *name : { "ca-key.pem", "server.pem" })
        QCOMPARE(QFile::permissions(QDir(stateFolder()).filePath(QLatin1String(name))) & 0x0077,
                 QFileDevice::Permissions());
}

void tst_DemoPortalTls::loginOverTls()
{
    DemoPortal portal;
    QString error;
    QVERIFY2(portal.start(portalProgram(), 30000, &error,
                          { QStringLiteral("--tls"), QStringLiteral("--state"), stateFolder() }),
             qPrintable(error));
    qputenv("QUORVEL_LOGIN_HOST", portal.hostSetting());
    qputenv("QUORVEL_CA_FILE", QFile::encodeName(portal.caFile()));
    LoginServiceProxy proxy;
    const LoginCall outcome = callLogin(proxy, "", "demo", "demo1234");
    QCOMPARE(outcome.result, SOAP_OK);
    QVERIFY(proxy.wentOverTls());
    // The portal address it hands out is https as well.
    QVERIFY2(outcome.value.startsWith(QByteArray(portal.hostSetting() + "/portal/home?")),
             outcome.value.constData());
    QCOMPARE(callLogin(proxy, "", "demo", "wrong").value, QByteArray("0"));
    QTRY_COMPARE(portal.logins().size(), 2);
    QCOMPARE(portal.logins().first().detail, QByteArray("account=demo reply=portal"));
}

void tst_DemoPortalTls::refusedWithoutTheAuthority()
{
    DemoPortal portal;
    QString error;
    QVERIFY2(portal.start(portalProgram(), 30000, &error,
                          { QStringLiteral("--tls"), QStringLiteral("--state"), stateFolder() }),
             qPrintable(error));
    qputenv("QUORVEL_LOGIN_HOST", portal.hostSetting());
    LoginServiceProxy proxy;
    QCOMPARE(callLogin(proxy, "", "demo", "demo1234").result, SOAP_SSL_ERROR);
    // The portal saw one handshake fail and no request, in TLS or in clear.
    QTRY_COMPARE(portal.requests().size(), 1);
    QCOMPARE(portal.requests().first().method, QByteArray("TLS"));
    QVERIFY(portal.requests().first().detail.startsWith("handshake failed"));
    QVERIFY(portal.logins().isEmpty());
}

void tst_DemoPortalTls::unusableStateFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("message");
    QTest::newRow("cannot be made") << "/proc/quorvel-demo-portal"
                                    << "quorvel-demo-portal: cannot make the state folder";
    // Where the authority's file should be, a folder: nothing can be written there.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    QVERIFY(QDir().mkpath(blocked + QLatin1String("/ca-key.pem")));
    QTest::newRow("authority cannot be written")
        << blocked
        << QLatin1String("quorvel-demo-portal: cannot write ") + blocked
            + QLatin1String("/ca-key.pem");
}

void tst_DemoPortalTls::unusableStateFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    const ChildProgram::Ended portal =
        ChildProgram::run(portalProgram(),
                          { QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--tls"),
                            QStringLiteral("--state"), folder },
                          30000);
    QVERIFY(portal.finished);
    QCOMPARE(portal.exitCode, 1);
    const QString error = QString::fromLocal8Bit(portal.err);
    QVERIFY2(error.startsWith(message), qPrintable(error));
    QVERIFY(!portal.out.contains("listening"));
}

QTEST_GUILESS_MAIN(tst_DemoPortalTls)
#include "tst_demoportal_tls.moc"
