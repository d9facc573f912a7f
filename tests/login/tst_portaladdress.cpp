#include "FuzzSeeds.h"
#include "PortalAddress.h"

#include <QtTest>

#include <cstring>

class tst_PortalAddress : public QObject
{
    Q_OBJECT

private slots:
    void setClientVersion_data();
    void setClientVersion();
    void rewriteThatWouldNotFitLeavesTheAddress();
    void rewriteUpToTheLastByteFits();
};

void tst_PortalAddress::setClientVersion_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("middle parameter") << QByteArray("http://p.example.com/a?id=7&ver=1&t=9") << true
                                      << QByteArray("http://p.example.com/a?id=7&ver=430&t=9");
    QTest::newRow("last parameter")
        << QByteArray("http://p/x?ver=12") << true << QByteArray("http://p/x?ver=430");
    QTest::newRow("without =") << QByteArray("http://p/x?a=1&ver") << true
                               << QByteArray("http://p/x?a=1&ver=430");
    QTest::newRow("empty value") << QByteArray("http://p/x?ver=&b=2") << true
                                 << QByteArray("http://p/x?ver=430&b=2");
    QTest::newRow("ver in host and path untouched")
        << QByteArray("http://server.example.com/driver?ver=1") << true
        << QByteArray("http://server.example.com/driver?ver=430");
    QTest::newRow("first of two") << QByteArray("http://p/?ver=1&ver=2") << true
                                  << QByteArray("http://p/?ver=430&ver=2");
    QTest::newRow("fragment kept")
        << QByteArray("http://p/?ver=1#top") << true << QByteArray("http://p/?ver=430#top");
    QTest::newRow("GBK bytes kept") << QByteArray("http://p/\xB2\xE2?n=\xCA\xD4&ver=2") << true
                                    << QByteArray("http://p/\xB2\xE2?n=\xCA\xD4&ver=430");

    QTest::newRow("only h") << QByteArray("h") << false << QByteArray("h");
    QTest::newRow("no query") << QByteArray("http://server.example.com/driver") << false
                              << QByteArray("http://server.example.com/driver");
    QTest::newRow("other names") << QByteArray("http://p/?version=1&aver=2&ver_x=3") << false
                                 << QByteArray("http://p/?version=1&aver=2&ver_x=3");
    QTest::newRow("case-sensitive")
        << QByteArray("http://p/?Ver=1") << false << QByteArray("http://p/?Ver=1");
    QTest::newRow("ver only in the fragment")
        << QByteArray("http://p/x#?ver=1") << false << QByteArray("http://p/x#?ver=1");
    QTest::newRow("ver as a value")
        << QByteArray("http://p/?a=ver") << false << QByteArray("http://p/?a=ver");
}

void tst_PortalAddress::setClientVersion()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, set);
    QFETCH(QByteArray, after);
    keepFuzzSeed("portal-address", address);
    char buffer[PortalAddress::kPortalUrlSize] = {};
    std::memcpy(buffer, address.constData(), size_t(address.size()));
    QCOMPARE(PortalAddress::setClientVersion(buffer), set);
    QCOMPARE(QByteArray(buffer), after);
    // Zero-filled after the address.
    for (qsizetype i = after.size(); i < PortalAddress::kPortalUrlSize; ++i)
        QCOMPARE(buffer[i], '\0');
}

void tst_PortalAddress::rewriteThatWouldNotFitLeavesTheAddress()
{
    // 499 bytes ending in "ver=1": the rewrite would need 501.
    QByteArray address = "http://p/?x=";
    address += QByteArray(499 - address.size() - 6, 'a') + "&ver=1";
    QCOMPARE(address.size(), 499);
    char buffer[PortalAddress::kPortalUrlSize] = {};
    std::memcpy(buffer, address.constData(), size_t(address.size()));
    QVERIFY(!PortalAddress::setClientVersion(buffer));
    QCOMPARE(QByteArray(buffer), address);
}

void tst_PortalAddress::rewriteUpToTheLastByteFits()
{
    // 497 bytes ending in "ver=1" become exactly 499.
    QByteArray address = "http://p/?x=";
    address += QByteArray(497 - address.size() - 6, 'a') + "&ver=1";
    char buffer[PortalAddress::kPortalUrlSize] = {};
    std::memcpy(buffer, address.constData(), size_t(address.size()));
    QVERIFY(PortalAddress::setClientVersion(buffer));
    QCOMPARE(QByteArray(buffer).size(), 499);
    QVERIFY(QByteArray(buffer).endsWith("&ver=430"));
    QCOMPARE(buffer[499], '\0');
}

QTEST_GUILESS_MAIN(tst_PortalAddress)
#include "tst_portaladdress.moc"
