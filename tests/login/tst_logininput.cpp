#include "GbkText.h"
#include "LoginInput.h"
#include "Strings.h"

#include <QtTest>

class tst_LoginInput : public QObject
{
    Q_OBJECT

private slots:
    void validate_data();
    void validate();
};

void tst_LoginInput::validate_data()
{
    QTest::addColumn<QByteArray>("account");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("expected"); // empty: accepted

    const QByteArray accountText(Strings::AccountLengthRejected);
    const QByteArray passwordText(Strings::PasswordLengthRejected);
    const QByteArray ten = GbkText::fromUnicode(QStringLiteral("信息服务中心订阅门户"));
    const QByteArray eleven = GbkText::fromUnicode(QStringLiteral("信息服务中心订阅门户网"));

    QTest::newRow("20 and 18 bytes") << QByteArray(20, 'a') << QByteArray(18, 'p') << QByteArray();
    QTest::newRow("1 and 1 byte") << QByteArray("a") << QByteArray("p") << QByteArray();
    QTest::newRow("account 21 bytes") << QByteArray(21, 'a') << QByteArray("pw") << accountText;
    QTest::newRow("account empty") << QByteArray() << QByteArray("pw") << accountText;
    QTest::newRow("password 19 bytes") << QByteArray("demo") << QByteArray(19, 'p') << passwordText;
    QTest::newRow("password empty") << QByteArray("demo") << QByteArray() << passwordText;
    QTest::newRow("both wrong") << QByteArray(21, 'a') << QByteArray(19, 'p') << accountText;
    QTest::newRow("both empty") << QByteArray() << QByteArray() << accountText;
    QTest::newRow("ten Chinese characters") << ten << QByteArray("pw") << QByteArray();
    QTest::newRow("eleven Chinese characters") << eleven << QByteArray("pw") << accountText;
    QTest::newRow("nine Chinese characters password")
        << QByteArray("demo") << GbkText::fromUnicode(QStringLiteral("信息服务中心订阅门"))
        << QByteArray();
    QTest::newRow("ten Chinese characters password") << QByteArray("demo") << ten << passwordText;
}

void tst_LoginInput::validate()
{
    QFETCH(QByteArray, account);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, expected);
    const char *text = ValidateLoginInput(account, password);
    QCOMPARE(QByteArray(text), expected);
}

QTEST_GUILESS_MAIN(tst_LoginInput)
#include "tst_logininput.moc"
