#include "ChildProgram.h"
#include "PellwardDLL.h"

#include <QSet>
#include <QtTest>

namespace {

QString binDir()
{
    return qEnvironmentVariable("QUORVEL_BIN_DIR");
}

// The names a tool lists for the library's defined dynamic symbols.
QSet<QString> definedDynamicSymbols(const QString &tool, const QStringList &arguments)
{
    const ChildProgram::Ended process = ChildProgram::run(tool, arguments, 30000);
    if (!process.finished || process.exitCode != 0)
        return { QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromLocal8Bit(process.err)) };
    QSet<QString> names;
    const QStringList lines = QString::fromLocal8Bit(process.out).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.trimmed().isEmpty())
            names.insert(line.trimmed());
    }
    return names;
}

} // namespace

class tst_Companion : public QObject
{
    Q_OBJECT

private slots:
    void exportsExactlyTheFourNames();
    void exportsAreDefaultVisibilityAndEverythingElseIsLocal();
    void behaviour();
};

void tst_Companion::exportsExactlyTheFourNames()
{
    const QString library = binDir() + QStringLiteral("/libPellwardDLL.so");
    QVERIFY2(QFile::exists(library), qPrintable(library));

    // --format=just-symbols prints one name per line.
    const QSet<QString> mangled =
        definedDynamicSymbols(QStringLiteral("nm"),
                              { QStringLiteral("-D"), QStringLiteral("--defined-only"),
                                QStringLiteral("--format=just-symbols"), library });
    QCOMPARE(
        mangled,
        (QSet<QString> { QStringLiteral("_ZN12CPellwardDLLC1Ev"),
                         QStringLiteral("_ZN12CPellwardDLLaSERKS_"),
                         QStringLiteral("_Z12PellwardSafev"), QStringLiteral("nPellwardDLL") }));

    const QSet<QString> demangled = definedDynamicSymbols(
        QStringLiteral("nm"),
        { QStringLiteral("-D"), QStringLiteral("-C"), QStringLiteral("--defined-only"),
          QStringLiteral("--format=just-symbols"), library });
    QCOMPARE(demangled,
             (QSet<QString> { QStringLiteral("CPellwardDLL::CPellwardDLL()"),
                              QStringLiteral("CPellwardDLL::operator=(CPellwardDLL const&)"),
                              QStringLiteral("PellwardSafe()"), QStringLiteral("nPellwardDLL") }));
}

void tst_Companion::exportsAreDefaultVisibilityAndEverythingElseIsLocal()
{
    // The full symbol table: nothing global besides the four, and the four are code and data
    // as declared (functions and an object).
    const ChildProgram::Ended readelf =
        ChildProgram::run(QStringLiteral("readelf"),
                          { QStringLiteral("--wide"), QStringLiteral("--dyn-syms"),
                            binDir() + QStringLiteral("/libPellwardDLL.so") },
                          30000);
    QVERIFY(readelf.finished);
    QCOMPARE(readelf.exitCode, 0);
    QMap<QString, QString> globals; // name -> type
    const QStringList lines = QString::fromLocal8Bit(readelf.out).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Num: Value Size Type Bind Vis Ndx Name
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        if (f.size() < 8 || f.at(6) == QLatin1String("UND") || f.at(4) == QLatin1String("LOCAL"))
            continue;
        bool isEntry = false;
        f.at(0).chopped(1).toInt(&isEntry);
        if (!isEntry)
            continue;
        QCOMPARE(f.at(5), QStringLiteral("DEFAULT"));
        globals.insert(f.at(7), f.at(3));
    }
    QCOMPARE(globals,
             (QMap<QString, QString> {
                 { QStringLiteral("_ZN12CPellwardDLLC1Ev"), QStringLiteral("FUNC") },
                 { QStringLiteral("_ZN12CPellwardDLLaSERKS_"), QStringLiteral("FUNC") },
                 { QStringLiteral("_Z12PellwardSafev"), QStringLiteral("FUNC") },
                 { QStringLiteral("nPellwardDLL"), QStringLiteral("OBJECT") } }));
}

void tst_Companion::behaviour()
{
    // Linked against the built library, through the loader, as the program is.
    QCOMPARE(nPellwardDLL, 0);
    QVERIFY(PellwardSafe());
    QVERIFY(PellwardSafe());
    CPellwardDLL a;
    const CPellwardDLL b;
    QCOMPARE(&(a = b), &a);
    QCOMPARE(nPellwardDLL, 0);
}

QTEST_GUILESS_MAIN(tst_Companion)
#include "tst_companion.moc"
