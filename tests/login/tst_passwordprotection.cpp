#include "PasswordProtection.h"

#include <QtTest>

// Sealing with a given key: only that key opens, and only what it sealed, unchanged.
class tst_PasswordProtection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void otherKeyCannotUnseal();
    void everyChangedByteIsRejected();
    void shortenedOrLengthenedIsRejected();
    void sealingTwiceGivesDifferentBytes();

private:
    UserKey m_key;
};

void tst_PasswordProtection::initTestCase()
{
    QVERIFY(m_key.generate());
    QVERIFY(m_key != UserKey());
}

void tst_PasswordProtection::roundTrip_data()
{
    QTest::addColumn<QByteArray>("clear");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("ascii") << QByteArray("Secret-Passw0rd");
    QTest::newRow("18 bytes, the longest a user can type") << QByteArray("abcdefghijklmnopqr");
    QTest::newRow("GBK") << QByteArray("\xC3\xDC\xC2\xEB"
                                       "2026"); // 密码2026
    QTest::newRow("with zero bytes") << QByteArray("a\0b\0c", 5);
    QTest::newRow("long") << QByteArray(4096, 'p');
}

void tst_PasswordProtection::roundTrip()
{
    QFETCH(QByteArray, clear);
    const QByteArray sealed = PasswordProtection::seal(clear, m_key);
    QCOMPARE(sealed.size(), clear.size() + PasswordProtection::SealOverhead);
    // Only a text of some length can be looked for: a byte or two turn up in any random bytes.
    if (clear.size() >= 6) {
        QVERIFY(!sealed.contains(clear));
        QVERIFY(!sealed.toBase64().contains(clear));
    }
    QByteArray opened = "stale";
    QVERIFY(PasswordProtection::unseal(sealed, m_key, &opened));
    QCOMPARE(opened, clear);
}

void tst_PasswordProtection::otherKeyCannotUnseal()
{
    UserKey other;
    QVERIFY(other.generate());
    QVERIFY(other != m_key);
    const QByteArray sealed = PasswordProtection::seal("Secret-Passw0rd", m_key);
    QByteArray opened = "stale";
    QVERIFY(!PasswordProtection::unseal(sealed, other, &opened));
    QVERIFY(opened.isEmpty());
}

void tst_PasswordProtection::everyChangedByteIsRejected()
{
    const QByteArray sealed = PasswordProtection::seal("Secret-Passw0rd", m_key);
    for (int i = 0; i < sealed.size(); ++i) {
        QByteArray damaged = sealed;
        damaged[i] = char(damaged.at(i) ^ 0x01);
        QByteArray opened = "stale";
        QVERIFY2(!PasswordProtection::unseal(damaged, m_key, &opened),
                 qPrintable(QStringLiteral("byte %1 changed").arg(i)));
        QVERIFY(opened.isEmpty());
    }
}

void tst_PasswordProtection::shortenedOrLengthenedIsRejected()
{
    const QByteArray sealed = PasswordProtection::seal("Secret-Passw0rd", m_key);
    QByteArray opened;
    QVERIFY(!PasswordProtection::unseal(sealed.chopped(1), m_key, &opened));
    QVERIFY(!PasswordProtection::unseal(sealed + 'x', m_key, &opened));
    QVERIFY(!PasswordProtection::unseal(sealed.left(PasswordProtection::SealOverhead - 1), m_key,
                                        &opened));
    QVERIFY(!PasswordProtection::unseal(QByteArray(), m_key, &opened));
    QVERIFY(!PasswordProtection::unseal(QByteArray(PasswordProtection::SealOverhead, '\0'), m_key,
                                        &opened));
}

void tst_PasswordProtection::sealingTwiceGivesDifferentBytes()
{
    // A fresh nonce every time: equal passwords must not show as equal sealed texts.
    const QByteArray first = PasswordProtection::seal("Secret-Passw0rd", m_key);
    const QByteArray second = PasswordProtection::seal("Secret-Passw0rd", m_key);
    QVERIFY(first != second);
    QVERIFY(first.left(24) != second.left(24));
}

QTEST_GUILESS_MAIN(tst_PasswordProtection)
#include "tst_passwordprotection.moc"
