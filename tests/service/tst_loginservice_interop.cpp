#include "LoginCall.h"
#include "LoginServiceProxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

// The client against a SOAP stack written by others: the npm package "soap" serves the WSDL's
// SOAP 1.2 binding (interop/login-service.js), and the client logs in through it.
class TestLoginServiceInterop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void logsIn();
    void wrongPasswordGivesTheRejection();
    void accountBytesArriveAsLatin1Characters();

private:
    struct Call
    {
        LoginCall call;
        QJsonObject received; // the arguments as the service read them
    };
    Call call(const QByteArray &account, const QByteArray &password);

    QProcess m_service;
};

void TestLoginServiceInterop::initTestCase()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"),
                       QString::fromLocal8Bit(QUORVEL_INTEROP_NODE_MODULES));
    m_service.setProcessEnvironment(environment);
    m_service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_service.start(QString::fromLocal8Bit(QUORVEL_NODE),
                    { QString::fromLocal8Bit(QUORVEL_INTEROP_SCRIPT),
                      QString::fromLocal8Bit(QUORVEL_LOGIN_WSDL) });
    QVERIFY2(m_service.waitForStarted(), qPrintable(m_service.errorString()));
    QByteArray line;
    while (!line.startsWith("listening ")) {
        QVERIFY2(m_service.waitForReadyRead(30000) || m_service.canReadLine(),
                 "the npm service did not start");
        if (m_service.canReadLine())
            line = m_service.readLine().trimmed();
    }
    qputenv("QUORVEL_LOGIN_HOST", "127.0.0.1:" + line.mid(10));
}

void TestLoginServiceInterop::cleanupTestCase()
{
    m_service.kill();
    m_service.waitForFinished();
    qunsetenv("QUORVEL_LOGIN_HOST");
}

TestLoginServiceInterop::Call TestLoginServiceInterop::call(const QByteArray &account,
                                                            const QByteArray &password)
{
    LoginServiceProxy proxy;
    Call outcome { callLogin(proxy, "", account, password), {} };
    if (m_service.canReadLine() || m_service.waitForReadyRead(10000))
        outcome.received = QJsonDocument::fromJson(m_service.readLine()).object();
    return outcome;
}

void TestLoginServiceInterop::logsIn()
{
    const Call outcome = call("demo", "pw&<>\"");
    QCOMPARE(outcome.call.result, SOAP_OK);
    QCOMPARE(outcome.call.value, QByteArray("http://portal.example.com/home?id=7&ver=1"));
    QCOMPARE(outcome.received.value(QLatin1String("EntName")).toString(), QString());
    QCOMPARE(outcome.received.value(QLatin1String("strLoginId")).toString(),
             QStringLiteral("demo"));
    QCOMPARE(outcome.received.value(QLatin1String("strPwd")).toString(), QStringLiteral("pw&<>\""));
}

void TestLoginServiceInterop::wrongPasswordGivesTheRejection()
{
    const Call outcome = call("demo", "wrong");
    QCOMPARE(outcome.call.result, SOAP_OK);
    QCOMPARE(outcome.call.value, QByteArray("0"));
}

void TestLoginServiceInterop::accountBytesArriveAsLatin1Characters()
{
    // "测试" in GBK; each byte travels as the Latin-1 character of the same number.
    const Call outcome = call("\xB2\xE2\xCA\xD4", "pw");
    QCOMPARE(outcome.call.result, SOAP_OK);
    QCOMPARE(outcome.received.value(QLatin1String("strLoginId")).toString(),
             QStringLiteral("\u00B2\u00E2\u00CA\u00D4"));
}

QTEST_GUILESS_MAIN(TestLoginServiceInterop)
#include "tst_loginservice_interop.moc"
