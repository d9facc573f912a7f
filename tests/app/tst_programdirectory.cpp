#include "ProgramDirectory.h"

#include <QtTest>

#include <cstring>

class tst_ProgramDirectory : public QObject
{
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
    void runningProgram();
    void longPathIsCutToTheBuffer();
};

void tst_ProgramDirectory::walk_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("directory");
    QTest::newRow("ordinary path")
        << QByteArray("/opt/quorvel/bin/Quorvel") << QByteArray("/opt/quorvel/bin/");
    QTest::newRow("program in the root") << QByteArray("/x/Quorvel") << QByteArray("/x/");
    QTest::newRow("only separator is the first byte")
        << QByteArray("/Quorvel") << QByteArray("/Quorvel");
    QTest::newRow("no separator") << QByteArray("Quorvel") << QByteArray("Quorvel");
    QTest::newRow("ends with a separator") << QByteArray("/opt/q/") << QByteArray("/opt/q/");
    QTest::newRow("GBK bytes in a folder name")
        << QByteArray("/home/\xB2\xE2\xCA\xD4/Quorvel") << QByteArray("/home/\xB2\xE2\xCA\xD4/");
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_ProgramDirectory::walk()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, directory);
    char buffer[256];
    std::memset(buffer, 'Z', sizeof buffer);
    std::memcpy(buffer, path.constData(), path.size() + 1);

    ProgramDirectory::CutAfterLastSeparator(buffer);

    QCOMPARE(QByteArray(buffer), directory);
    // Nothing is written past the old terminator.
    QCOMPARE(buffer[path.size() + 1], 'Z');
}

void tst_ProgramDirectory::runningProgram()
{
    char buffer[256] = {};
    const std::size_t length = ProgramDirectory::GetModuleFileName(buffer, sizeof buffer);
    QCOMPARE(QByteArray(buffer), QFile::encodeName(QCoreApplication::applicationFilePath()));
    QCOMPARE(length, std::strlen(buffer));
    ProgramDirectory::CutAfterLastSeparator(buffer);
    QCOMPARE(QByteArray(buffer), QFile::encodeName(QCoreApplication::applicationDirPath()) + '/');
}

void tst_ProgramDirectory::longPathIsCutToTheBuffer()
{
    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    QCOMPARE(ProgramDirectory::GetModuleFileName(buffer, sizeof buffer), std::size_t(7));
    QCOMPARE(buffer[7], '\0');
    QCOMPARE(QByteArray(buffer),
             QFile::encodeName(QCoreApplication::applicationFilePath()).left(7));
}

QTEST_GUILESS_MAIN(tst_ProgramDirectory)
#include "tst_programdirectory.moc"
