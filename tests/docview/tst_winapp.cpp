#include "CommandLineInfo.h"
#include "Document.h"
#include "FrameWindow.h"
#include "IsolatedSession.h"
#include "ModalAnswerer.h"
#include "RecentFileList.h"
#include "ResourceIds.h"
#include "SingleDocTemplate.h"
#include "Strings.h"
#include "View.h"
#include "WinApp.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

class CountingView : public QWidget, public View
{
public:
    using QWidget::QWidget;
    QWidget *widget() override { return this; }
    void OnInitialUpdate() override { ++updates; }
    int updates = 0;
};

SingleDocTemplate *newTemplate(CountingView **view)
{
    return new SingleDocTemplate(
        IDR_MAINFRAME, fixedText(Strings::DocTemplate), [] { return new Document; },
        [] { return new FrameWindow; },
        [view](QWidget *parent) { return *view = new CountingView(parent); });
}

// Answers the next modal file dialog: picks file (or cancels when empty) and remembers how the
// dialog was set up.
struct FileDialogAnswer
{
    QString title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QString directory;
    bool seen = false;

    // Answers the next file dialog: with the file, or cancelled when file is empty.
    void arm(const QString &file)
    {
        m_answerer = std::make_unique<ModalAnswerer<QFileDialog>>(
            [this, file](QFileDialog *dialog) {
                seen = true;
                title = dialog->windowTitle();
                filters = dialog->nameFilters();
                mode = dialog->fileMode();
                directory = dialog->directory().absolutePath();
                if (file.isEmpty()) {
                    dialog->reject();
                } else {
                    dialog->selectFile(file);
                    QMetaObject::invokeMethod(dialog, "accept");
                }
            },
            0, ModalAnswerer<QFileDialog>::FirstOnly);
    }

private:
    std::unique_ptr<ModalAnswerer<QFileDialog>> m_answerer;
};

} // namespace

class tst_WinApp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recentFileListAdd_data();
    void recentFileListAdd();
    void recentFileListProfile();
    void commandLine_data();
    void commandLine();
    void profileKeepsTheRecentFileListUnderTheKey();
    void noRecentFileListWithoutLoading();
    void newAndOpenCommandsThroughTheFrame();
    void exitInstanceTearsTheWindowsDown();
    void initApplicationSetsTheIcon();

private:
    QString profilePath() const;
    QString home(const QString &name = QString()) const
    {
        return QDir(m_session.home()).filePath(name);
    }
    IsolatedSession m_session;
};

void tst_WinApp::initTestCase()
{
    QVERIFY(m_session.isValid());
    // Before the first QSettings: the profile goes to this test's own session, whose home the
    // file dialogs start in.
    m_session.enter();
}

void tst_WinApp::init()
{
    QFile::remove(profilePath());
}

QString tst_WinApp::profilePath() const
{
    return m_session.path(
        QStringLiteral("config/%1/Corvantis.conf").arg(fixedText(Strings::ProfileOrganization)));
}

void tst_WinApp::recentFileListAdd_data()
{
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("most recent first")
        << QStringList { QStringLiteral("/a"), QStringLiteral("/b") }
        << QStringList { QStringLiteral("/b"), QStringLiteral("/a") };
    QTest::newRow("again moves up, once")
        << QStringList { QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c"),
                         QStringLiteral("/a") }
        << QStringList { QStringLiteral("/a"), QStringLiteral("/c"), QStringLiteral("/b") };
    QTest::newRow("four kept") << QStringList { QStringLiteral("/1"), QStringLiteral("/2"),
                                                QStringLiteral("/3"), QStringLiteral("/4"),
                                                QStringLiteral("/5") }
                               << QStringList { QStringLiteral("/5"), QStringLiteral("/4"),
                                                QStringLiteral("/3"), QStringLiteral("/2") };
    QTest::newRow("same file by another spelling")
        << QStringList { QStringLiteral("/d/x"), QStringLiteral("/d/./x") }
        << QStringList { QStringLiteral("/d/x") };
    QTest::newRow("case counts") << QStringList { QStringLiteral("/d/X"), QStringLiteral("/d/x") }
                                 << QStringList { QStringLiteral("/d/x"), QStringLiteral("/d/X") };
}

void tst_WinApp::recentFileListAdd()
{
    QFETCH(QStringList, added);
    QFETCH(QStringList, entries);
    RecentFileList list(QStringLiteral("Recent File List"), QStringLiteral("File%1"), 4);
    for (const QString &path : added)
        list.Add(path);
    QCOMPARE(list.entries(), entries);
}

void tst_WinApp::recentFileListProfile()
{
    const QString ini = home(QStringLiteral("list.ini"));
    {
        QSettings profile(ini, QSettings::IniFormat);
        profile.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/one"));
        profile.setValue(QStringLiteral("Recent File List/File3"), QStringLiteral("/three"));
        profile.setValue(QStringLiteral("Recent File List/File4"), QStringLiteral("/one"));
        profile.setValue(QStringLiteral("Other/File1"), QStringLiteral("kept"));
    }
    RecentFileList list(QStringLiteral("Recent File List"), QStringLiteral("File%1"), 4);
    {
        QSettings profile(ini, QSettings::IniFormat);
        list.ReadList(profile);
    }
    QCOMPARE(list.entries(), (QStringList { QStringLiteral("/one"), QStringLiteral("/three") }));
    list.Add(QStringLiteral("/new"));
    {
        QSettings profile(ini, QSettings::IniFormat);
        list.WriteList(profile);
    }
    QSettings profile(ini, QSettings::IniFormat);
    profile.beginGroup(QStringLiteral("Recent File List"));
    QCOMPARE(profile.childKeys(),
             (QStringList { QStringLiteral("File1"), QStringLiteral("File2"),
                            QStringLiteral("File3") }));
    QCOMPARE(profile.value(QStringLiteral("File1")).toString(), QStringLiteral("/new"));
    QCOMPARE(profile.value(QStringLiteral("File2")).toString(), QStringLiteral("/one"));
    QCOMPARE(profile.value(QStringLiteral("File3")).toString(), QStringLiteral("/three"));
    profile.endGroup();
    QCOMPARE(profile.value(QStringLiteral("Other/File1")).toString(), QStringLiteral("kept"));
}

void tst_WinApp::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("nothing") << QStringList() << int(CommandLineInfo::FileNew) << QString();
    QTest::newRow("a file") << QStringList { QStringLiteral("a.txt") }
                            << int(CommandLineInfo::FileOpen) << QStringLiteral("a.txt");
    QTest::newRow("an absolute path is a file")
        << QStringList { QStringLiteral("/tmp/a.txt") } << int(CommandLineInfo::FileOpen)
        << QStringLiteral("/tmp/a.txt");
    QTest::newRow("switches are passed over")
        << QStringList { QStringLiteral("-p"), QStringLiteral("--x"), QStringLiteral("b.txt") }
        << int(CommandLineInfo::FileOpen) << QStringLiteral("b.txt");
    QTest::newRow("the first file counts")
        << QStringList { QStringLiteral("b.txt"), QStringLiteral("c.txt") }
        << int(CommandLineInfo::FileOpen) << QStringLiteral("b.txt");
    QTest::newRow("empty argument")
        << QStringList { QString() } << int(CommandLineInfo::FileNew) << QString();
}

void tst_WinApp::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    QFETCH(QString, fileName);
    CommandLineInfo info;
    info.ParseCommandLine(arguments);
    QCOMPARE(int(info.m_nShellCommand), command);
    QCOMPARE(info.m_strFileName, fileName);
}

void tst_WinApp::profileKeepsTheRecentFileListUnderTheKey()
{
    {
        QSettings seeded(profilePath(), QSettings::IniFormat);
        seeded.setValue(QStringLiteral("Recent File List/File1"), QStringLiteral("/earlier.txt"));
    }
    WinApp app;
    app.SetRegistryKey(fixedText(Strings::ProfileOrganization));
    app.LoadStdProfileSettings(4);
    QVERIFY(app.recentFileList());
    QCOMPARE(app.recentFileList()->entries(), QStringList { QStringLiteral("/earlier.txt") });

    app.AddToRecentFileList(QStringLiteral("/later.txt"));

    // Written at once, not only at the end of the run.
    QSettings profile(profilePath(), QSettings::IniFormat);
    QCOMPARE(profile.value(QStringLiteral("Recent File List/File1")).toString(),
             QStringLiteral("/later.txt"));
    QCOMPARE(profile.value(QStringLiteral("Recent File List/File2")).toString(),
             QStringLiteral("/earlier.txt"));
}

void tst_WinApp::noRecentFileListWithoutLoading()
{
    WinApp app;
    app.SetRegistryKey(fixedText(Strings::ProfileOrganization));
    app.AddToRecentFileList(QStringLiteral("/x.txt"));
    QVERIFY(!app.recentFileList());
    QVERIFY(!QFile::exists(profilePath()));
}

void tst_WinApp::newAndOpenCommandsThroughTheFrame()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("chosen.txt"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    WinApp app;
    app.SetRegistryKey(fixedText(Strings::ProfileOrganization));
    app.LoadStdProfileSettings(4);
    CountingView *view = nullptr;
    app.AddDocTemplate(newTemplate(&view));
    CommandLineInfo info;
    QVERIFY(app.ProcessShellCommand(info));
    FrameWindow *frame = app.mainWindow();
    QVERIFY(frame);
    QCOMPARE(view->updates, 1);

    // New, as the frame's key table sends it.
    QVERIFY(frame->OnCmdMsg(ID_FILE_NEW));
    QCOMPARE(view->updates, 2);

    // Open, cancelled: nothing happens.
    FileDialogAnswer answer;
    answer.arm(QString());
    QVERIFY(frame->OnCmdMsg(ID_FILE_OPEN));
    QVERIFY(answer.seen);
    QCOMPARE(answer.title, QStringLiteral("打开"));
    QCOMPARE(answer.filters, QStringList { QStringLiteral("所有文件 (*)") });
    QCOMPARE(answer.mode, QFileDialog::ExistingFile);
    // In the user's home, not in the current directory (the program's folder); in Documents
    // once there is one.
    QCOMPARE(answer.directory, home());
    QVERIFY(QDir::current() != QDir(home()));
    QCOMPARE(view->updates, 2);
    QVERIFY(app.recentFileList()->entries().isEmpty());

    // Open with a file: it becomes the document and heads the recent-file list.
    QVERIFY(QDir(home()).mkdir(QStringLiteral("Documents")));
    FileDialogAnswer chosen;
    chosen.arm(file);
    QVERIFY(frame->OnCmdMsg(ID_FILE_OPEN));
    QVERIFY(chosen.seen);
    QCOMPARE(chosen.directory, home(QStringLiteral("Documents")));
    QCOMPARE(view->updates, 3);
    QCOMPARE(frame->GetActiveDocument()->GetPathName(), file);
    QCOMPARE(app.recentFileList()->entries(), QStringList { file });
    QCOMPARE(app.mainWindow(), frame);

    // Ids the application does not know go unhandled.
    QVERIFY(!frame->OnCmdMsg(ID_EDIT_UNDO));
}

void tst_WinApp::exitInstanceTearsTheWindowsDown()
{
    WinApp app;
    CountingView *view = nullptr;
    app.AddDocTemplate(newTemplate(&view));
    QVERIFY(app.OpenDocumentFile(QString()));
    QPointer<FrameWindow> frame = app.mainWindow();
    QVERIFY(frame);

    QCOMPARE(app.ExitInstance(), 0);

    QVERIFY(!frame);
    QVERIFY(!app.docTemplate());
    QVERIFY(!app.mainWindow());
    // The application's handler is gone with it: a later frame's commands reach nobody.
    FrameWindow other;
    QVERIFY(!other.OnCmdMsg(ID_FILE_NEW));
}

void tst_WinApp::initApplicationSetsTheIcon()
{
    WinApp app;
    QCOMPARE(app.appTitle(), QStringLiteral("Corvantis"));
    app.InitApplication();
    QVERIFY(QFile::exists(QStringLiteral(":/icons/128")));
    QVERIFY(!QApplication::windowIcon().isNull());
}

QTEST_MAIN(tst_WinApp)
#include "tst_winapp.moc"
