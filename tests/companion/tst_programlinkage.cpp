#include "ChildProgram.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString binDir()
{
    return qEnvironmentVariable("QUORVEL_BIN_DIR");
}

struct Run
{
    int exitCode = -1;
    bool crashed = false;
    QString out;
    QString err;
};

Run run(const QString &program, const QStringList &arguments,
        const QStringList &extraEnvironment = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the program's own run path may find the library.
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.remove(QStringLiteral("LD_PRELOAD"));
    for (const QString &entry : extraEnvironment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    const ChildProgram::Ended ended = ChildProgram::run(program, arguments, 60000, env);
    Run result;
    if (!ended.finished) {
        result.err = QStringLiteral("timed out");
        return result;
    }
    result.crashed = ended.crashed;
    result.exitCode = ended.exitCode;
    result.out = QString::fromLocal8Bit(ended.out);
    result.err = QString::fromLocal8Bit(ended.err);
    return result;
}

// An installed copy: the program, and the library beside it when withLibrary.
QString installCopy(const QTemporaryDir &dir, bool withLibrary)
{
    const QString program = dir.filePath(QStringLiteral("Quorvel"));
    if (!QFile::copy(binDir() + QStringLiteral("/Quorvel"), program))
        return QString();
    if (withLibrary
        && !QFile::copy(binDir() + QStringLiteral("/libPellwardDLL.so"),
                        dir.filePath(QStringLiteral("libPellwardDLL.so"))))
        return QString();
    return program;
}

} // namespace

// The program binds the companion library at load time, found beside the program itself.
class tst_ProgramLinkage : public QObject
{
    Q_OBJECT

private slots:
    void dependsOnTheLibraryWithRunPathOfItsOwnFolder();
    void copyElsewhereFindsTheLibraryBesideIt();
    void doesNotStartWithoutTheLibrary();
    void loadsNothingTheDialogDoesNotDraw_data();
    void loadsNothingTheDialogDoesNotDraw();
};

void tst_ProgramLinkage::dependsOnTheLibraryWithRunPathOfItsOwnFolder()
{
    const Run r = run(QStringLiteral("readelf"),
                      { QStringLiteral("--dynamic"), binDir() + QStringLiteral("/Quorvel") });
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(
        r.out.contains(QStringLiteral("(NEEDED)             Shared library: [libPellwardDLL.so]")),
        qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("(RUNPATH)            Library runpath: [$ORIGIN]")),
             qPrintable(r.out));
    QVERIFY2(!r.out.contains(QStringLiteral("(RPATH)")), qPrintable(r.out));
    // Imported by name: the program's one use of it is an undefined dynamic symbol.
    const Run syms =
        run(QStringLiteral("nm"),
            { QStringLiteral("-D"), QStringLiteral("--undefined-only"),
              QStringLiteral("--format=just-symbols"), binDir() + QStringLiteral("/Quorvel") });
    QCOMPARE(syms.exitCode, 0);
    QVERIFY2(syms.out.split(QLatin1Char('\n')).contains(QStringLiteral("_Z12PellwardSafev")),
             qPrintable(syms.out));
}

void tst_ProgramLinkage::copyElsewhereFindsTheLibraryBesideIt()
{
    QTemporaryDir dir;
    const QString program = installCopy(dir, true);
    QVERIFY(!program.isEmpty());
    // The loader lists what it resolved and does not run the program.
    const Run r = run(program, {}, { QStringLiteral("LD_TRACE_LOADED_OBJECTS=1") });
    QCOMPARE(r.exitCode, 0);
    const QString expected = QStringLiteral("libPellwardDLL.so => %1 ")
                                 .arg(dir.filePath(QStringLiteral("libPellwardDLL.so")));
    QVERIFY2(r.out.contains(expected), qPrintable(r.out));
}

void tst_ProgramLinkage::doesNotStartWithoutTheLibrary()
{
    QTemporaryDir dir;
    const QString program = installCopy(dir, false);
    QVERIFY(!program.isEmpty());

    const Run r = run(program, {});

    QVERIFY(!r.crashed);
    QVERIFY(r.exitCode != 0);
    // Only the loader speaks: nothing of the program ran, so no window and no message of its own.
    QVERIFY2(r.out.isEmpty(), qPrintable(r.out));
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.constFirst().contains(
                 QStringLiteral("error while loading shared libraries: libPellwardDLL.so")),
             qPrintable(r.err));
}

void tst_ProgramLinkage::loadsNothingTheDialogDoesNotDraw_data()
{
    // The key store's libraries come in with the key store library, when a password is first
    // sealed or opened.
    QTest::addColumn<QString>("library");
    QTest::newRow("keyring") << QStringLiteral("libsecret-1.so");
    QTest::newRow("keyring's bus") << QStringLiteral("libgio-2.0.so");
    QTest::newRow("cipher") << QStringLiteral("libsodium.so");
}

void tst_ProgramLinkage::loadsNothingTheDialogDoesNotDraw()
{
    QFETCH(QString, library);
    QTemporaryDir dir;
    const QString program = installCopy(dir, true);
    QVERIFY(!program.isEmpty());
    const Run r = run(program, {}, { QStringLiteral("LD_TRACE_LOADED_OBJECTS=1") });
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.out.contains(QStringLiteral("libPellwardDLL.so")), qPrintable(r.out));
    QVERIFY2(!r.out.contains(library), qPrintable(r.out));
}

QTEST_GUILESS_MAIN(tst_ProgramLinkage)
#include "tst_programlinkage.moc"
