#include "GbkText.h"

#include <QtTest>

class tst_GbkText : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void unmappableBecomesQuestionMark();
    void invalidBytesBecomeReplacement();
};

void tst_GbkText::roundTrip_data()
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

void tst_GbkText::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, gbk);
    QCOMPARE(GbkText::fromUnicode(text), gbk);
    QCOMPARE(GbkText::toUnicode(gbk), text);
}

void tst_GbkText::unmappableBecomesQuestionMark()
{
    QCOMPARE(GbkText::fromUnicode(QStringLiteral("a\U0001F600b")), QByteArray("a?b"));
}

void tst_GbkText::invalidBytesBecomeReplacement()
{
    QCOMPARE(GbkText::toUnicode(QByteArray("a\xFF"
                                           "b")),
             QStringLiteral("a\uFFFDb"));
}

QTEST_GUILESS_MAIN(tst_GbkText)
#include "tst_gbktext.moc"
