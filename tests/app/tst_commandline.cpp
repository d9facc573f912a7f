#include "CommandLine.h"
#include "Strings.h"

#include <QtTest>

// The program's own options: what ends the program before anything starts, and how.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
};

void tst_CommandLine::options_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<int>("status"); // -1: the program goes on
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");

    const QByteArray help(Strings::CommandLineHelp);
    const QByteArray version = "quorvel " QUORVEL_VERSION "\n";
    const auto refused = [](const char *reason) -> QByteArray {
        return QByteArray("quorvel: ") + reason + "\nTry 'quorvel --help' for more information.\n";
    };
    QTest::newRow("nothing") << QStringList() << -1 << QByteArray() << QByteArray();
    QTest::newRow("a file") << QStringList { QStringLiteral("notes.txt") } << -1 << QByteArray()
                            << QByteArray();
    QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << 0 << help
                            << QByteArray();
    QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << 0 << help << QByteArray();
    QTest::newRow("help among unknown options")
        << QStringList { QStringLiteral("--bogus"), QStringLiteral("-?") } << 0 << help
        << QByteArray();
    QTest::newRow("--version") << QStringList { QStringLiteral("--version") } << 0 << version
                               << QByteArray();
    QTest::newRow("-v with a file")
        << QStringList { QStringLiteral("notes.txt"), QStringLiteral("-v") } << 0 << version
        << QByteArray();
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--bogus") } << 2
                                    << QByteArray() << refused("Unknown option 'bogus'.");
    QTest::newRow("a switch before a file")
        << QStringList { QStringLiteral("-x"), QStringLiteral("notes.txt") } << 2 << QByteArray()
        << refused("Unknown option 'x'.");
    QTest::newRow("a value given to --version")
        << QStringList { QStringLiteral("--version=2") } << 0 << version << QByteArray();
    QTest::newRow("the engine's arguments")
        << QStringList { QStringLiteral("--webEngineArgs"), QStringLiteral("--disable-gpu") } << -1
        << QByteArray() << QByteArray();
    QTest::newRow("a file after --")
        << QStringList { QStringLiteral("--"), QStringLiteral("-notes.txt") } << -1 << QByteArray()
        << QByteArray();
}

void tst_CommandLine::options()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    arguments.prepend(QStringLiteral("Quorvel"));

    CommandLine::Outcome outcome = CommandLine::answerInformation(arguments);
    if (!outcome.ends)
        outcome = CommandLine::refuseUnknownOptions(arguments);
    QCOMPARE(outcome.ends, status >= 0);
    QCOMPARE(outcome.status, std::max(status, 0));
    QCOMPARE(outcome.out, out);
    QCOMPARE(outcome.err, err);
}

QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
