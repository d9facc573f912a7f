#include "GbkText.h"

#include <QtTest>

class TestGbkText : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void unmappableBecomesQuestionMark();
    void invalidBytesBecomeReplacement();
};

void TestGbkText::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("gbk");
    QTest::newRow("ascii") << QStringLiteral("demo01") << QByteArray("demo01");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("chinese counts two bytes")
        << QStringLiteral("测试") << QByteArray("\xB2\xE2\xCA\xD4");
    QTest::newRow("mixed") << QStringLiteral("a测b")
                           << QByteArray("a\xB2\xE2"
                                         "b");
}

void TestGbkText::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QCOMPARE(GbkText::fromUnicode(text), gbk);
    QCOMPARE(GbkText::toUnicode(gbk), text);
}

void TestGbkText::unmappableBecomesQuestionMark()
{
    QCOMPARE(GbkText::fromUnicode(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
}

void TestGbkText::invalidBytesBecomeReplacement()
{
    QCOMPARE(GbkText::toUnicode(QByteArray("a\xFF"
                                           "b")),
             QStringLiteral("a\uFFFDb"));
}

QTEST_GUILESS_MAIN(TestGbkText)
#include "tst_gbktext.moc"
