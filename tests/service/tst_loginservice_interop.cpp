#include "ChildProgram.h"
#include "LoginCall.h"
#include "LoginServiceProxy.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The client against a SOAP stack written by others: the npm package "soap" serves the WSDL's
// SOAP 1.2 binding (interop/login-service.js), and the client logs in through it.
class tst_LoginServiceInterop : public QObject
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

    ChildProgram m_program;
};

void tst_LoginServiceInterop::initTestCase()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NODE_PATH"), QStringLiteral(QUORVEL_INTEROP_NODE_MODULES));
    QProcess &service = m_program.process();
    service.setProcessEnvironment(environment);
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QString error;
    QVERIFY2(m_program.start(
                 QStringLiteral(QUORVEL_NODE),
                 { QStringLiteral(QUORVEL_INTEROP_SCRIPT), QStringLiteral(QUORVEL_LOGIN_WSDL) },
                 &error),
             qPrintable(error));
    QByteArray line;
    while (!line.startsWith("listening ")) {
        QVERIFY2(service.waitForReadyRead(30000) || service.canReadLine(),
                 "the npm service did not start");
        if (service.canReadLine())
            line = service.readLine().trimmed();
    }
    qputenv("QUORVEL_LOGIN_HOST", QByteArray("127.0.0.1:" + line.mid(10)));
}

void tst_LoginServiceInterop::cleanupTestCase()
{
    m_program.process().kill();
    m_program.process().waitForFinished();
    qunsetenv("QUORVEL_LOGIN_HOST");
}

tst_LoginServiceInterop::Call tst_LoginServiceInterop::call(const QByteArray &account,
                                                            const QByteArray &password)
{
    LoginServiceProxy proxy;
    Call outcome { callLogin(proxy, "", account, password), {} };
    QProcess &service = m_program.process();
    if (service.canReadLine() || service.waitForReadyRead(10000))
        outcome.received = QJsonDocument::fromJson(service.readLine()).object();
    return outcome;
}

void tst_LoginServiceInterop::logsIn()
{
    const Call outcome = call("demo", "pw&<>\"");
    QCOMPARE(outcome.call.result, SOAP_OK);
    QCOMPARE(outcome.call.value, QByteArray("http://portal.example.com/home?id=7&ver=1"));
    QCOMPARE(outcome.received.value(QLatin1String("EntName")).toString(), QString());
    QCOMPARE(outcome.received.value(QLatin1String("strLoginId")).toString(),
             QStringLiteral("demo"));
    QCOMPARE(outcome.received.value(QLatin1String("strPwd")).toString(), QStringLiteral("pw&<>\""));
}

void tst_LoginServiceInterop::wrongPasswordGivesTheRejection()
{
    const Call outcome = call("demo", "wrong");
    QCOMPARE(outcome.call.result, SOAP_OK);
    QCOMPARE(outcome.call.value, QByteArray("0"));
}

void tst_LoginServiceInterop::accountBytesArriveAsLatin1Characters()
{
    // "测试" in GBK; each byte travels as the Latin-1 character of the same number.
    const Call outcome = call("\xB2\xE2\xCA\xD4", "pw");
    QCOMPARE(outcome.call.result, SOAP_OK);
    QCOMPARE(outcome.received.value(QLatin1String("strLoginId")).toString(),
             QStringLiteral("\u00B2\u00E2\u00CA\u00D4"));
}

QTEST_GUILESS_MAIN(tst_LoginServiceInterop)
#include "tst_loginservice_interop.moc"
