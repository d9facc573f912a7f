#include "Document.h"
#include "FrameWindow.h"
#include "ModalAnswerer.h"
#include "MessageBoxCatcher.h"
#include "OwnedMessageBox.h"
#include "ResourceIds.h"
#include "SingleDocTemplate.h"
#include "Strings.h"
#include "View.h"

#include <QFileDialog>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

const QString kDocString = fixedText(Strings::DocTemplate);

class TestDocument : public Document
{
public:
    int newCount = 0;
    int loadCount = 0;
    QByteArray stored = "content";
    QList<int> commands;

    void Serialize(QIODevice &file, bool storing) override
    {
        if (storing)
            file.write(stored);
        else
            ++loadCount;
    }
    bool OnNewDocument() override
    {
        ++newCount;
        return Document::OnNewDocument();
    }
    bool OnCmdMsg(int id) override
    {
        commands.append(id);
        return id == 2 || Document::OnCmdMsg(id);
    }
};

class TestView : public QWidget, public View
{
public:
    using QWidget::QWidget;
    QWidget *widget() override { return this; }
    void OnInitialUpdate() override
    {
        ++updateCount;
        documentAtUpdate = GetDocument();
    }
    bool OnCmdMsg(int id) override
    {
        commands.append(id);
        return id == 1;
    }
    int updateCount = 0;
    Document *documentAtUpdate = nullptr;
    QList<int> commands;
};

class TestFrame : public FrameWindow
{
public:
    bool refusePreCreate = false;
    bool failCreate = false;
    QList<int> commands;

protected:
    bool PreCreateWindow() override { return !refusePreCreate && FrameWindow::PreCreateWindow(); }
    int OnCreate(CreateContext *context) override
    {
        return failCreate ? -1 : FrameWindow::OnCreate(context);
    }
    bool OnCommand(int id) override
    {
        commands.append(id);
        return id == 3;
    }
};

// A document that keeps its title empty, as the program's own document does.
class UntitledDocument : public Document
{
public:
    void SetTitle(const QString &) override { Document::SetTitle(QString()); }
};

// Builds a template over the doubles and remembers the last objects it made.
struct Fixture
{
    QPointer<TestDocument> document;
    QPointer<TestFrame> frame;
    TestView *view = nullptr;
    bool refusePreCreate = false;
    bool failCreate = false;
    bool noView = false;

    SingleDocTemplate *make()
    {
        return new SingleDocTemplate(
            IDR_MAINFRAME, kDocString, [this] { return document = new TestDocument; },
            [this] {
                frame = new TestFrame;
                frame->refusePreCreate = refusePreCreate;
                frame->failCreate = failCreate;
                return frame.data();
            },
            [this](QWidget *parent) -> View * {
                if (noView)
                    return nullptr;
                return view = new TestView(parent);
            });
    }
};

QString writeFile(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("anything");
    return path;
}

} // namespace

class tst_DocView : public QObject
{
    Q_OBJECT

private slots:
    void docStringFields();
    void newCreatesDocumentFrameAndViewAndRunsInitialUpdate();
    void newAgainReinitialisesAndRunsInitialUpdateAgain();
    void openingAFileRecordsIt();
    void unopenableFileIsReportedAndFails_data();
    void unopenableFileIsReportedAndFails();
    void failedOpenKeepsTheCurrentDocument();
    void refusedFrameCreationIsReportedAndFails_data();
    void refusedFrameCreationIsReportedAndFails();
    void captionComposition_data();
    void captionComposition();
    void captionFollowsTheDocumentTitle();
    void commandRouting_data();
    void commandRouting();
    void saveWritesTheDocumentAndRecordsTheFile();
    void frameClosedByItsOwnerIsForgotten();
    void messageBoxPlacedOverItsOwner_data();
    void messageBoxPlacedOverItsOwner();
};

void tst_DocView::docStringFields()
{
    SingleDocTemplate tmpl(IDR_MAINFRAME, kDocString, {}, {}, {});
    QCOMPARE(tmpl.resourceId(), 128);
    QCOMPARE(tmpl.GetDocString(SingleDocTemplate::windowTitle), QStringLiteral("Quorvel"));
    QCOMPARE(tmpl.GetDocString(SingleDocTemplate::docName), QString());
    QCOMPARE(tmpl.GetDocString(SingleDocTemplate::fileNewName), QStringLiteral("Quorvel"));
    QCOMPARE(tmpl.GetDocString(SingleDocTemplate::filterName), QString());
    QCOMPARE(tmpl.GetDocString(SingleDocTemplate::filterExt), QString());
    QCOMPARE(tmpl.GetDocString(SingleDocTemplate::regFileTypeId),
             QStringLiteral("Quorvel.Document"));
    QCOMPARE(tmpl.GetDocString(SingleDocTemplate::regFileTypeName),
             QStringLiteral("Quorvel.Document"));
}

void tst_DocView::newCreatesDocumentFrameAndViewAndRunsInitialUpdate()
{
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    MessageBoxCatcher catcher;

    Document *doc = tmpl->OpenDocumentFile(QString());

    QVERIFY(doc);
    QCOMPARE(doc, f.document.data());
    QCOMPARE(tmpl->document(), doc);
    QCOMPARE(tmpl->frame(), f.frame.data());
    QVERIFY(f.view);
    QCOMPARE(f.frame->GetActiveView(), static_cast<View *>(f.view));
    QCOMPARE(f.frame->GetActiveDocument(), doc);
    QCOMPARE(f.frame->centralWidget(), f.view);
    QCOMPARE(f.view->property("controlId").toInt(), AFX_IDW_PANE_FIRST);
    QCOMPARE(f.view->GetDocument(), doc);
    QCOMPARE(f.document->newCount, 1);
    QCOMPARE(f.view->updateCount, 1);
    QCOMPARE(f.view->documentAtUpdate, doc);
    QCOMPARE(f.frame->baseTitle(), QStringLiteral("Quorvel"));
    QCOMPARE(f.frame->windowTitle(), QStringLiteral("Untitled - Quorvel"));
    QVERIFY(doc->GetPathName().isEmpty());
    QVERIFY(catcher.boxes().isEmpty());
}

void tst_DocView::newAgainReinitialisesAndRunsInitialUpdateAgain()
{
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    Document *doc = tmpl->OpenDocumentFile(QString());
    QVERIFY(doc);
    TestFrame *frame = f.frame;
    TestView *view = f.view;
    frame->setWindowTitle(QStringLiteral("Corvantis"));

    QCOMPARE(tmpl->OpenDocumentFile(QString()), doc);

    QCOMPARE(f.frame.data(), frame);
    QCOMPARE(f.view, view);
    QCOMPARE(f.document->newCount, 2);
    QCOMPARE(view->updateCount, 2);
    QCOMPARE(frame->windowTitle(), QStringLiteral("Untitled - Quorvel"));
}

void tst_DocView::openingAFileRecordsIt()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("report.txt"));
    QVERIFY(!path.isEmpty());
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    QSignalSpy opened(tmpl.get(), &SingleDocTemplate::documentOpened);
    MessageBoxCatcher catcher;

    Document *doc = tmpl->OpenDocumentFile(path);

    QVERIFY(doc);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), path);
    QCOMPARE(doc->GetPathName(), path);
    QCOMPARE(doc->GetTitle(), QStringLiteral("report.txt"));
    QCOMPARE(f.document->loadCount, 1);
    QCOMPARE(f.document->newCount, 0);
    QCOMPARE(f.view->updateCount, 1);
    QCOMPARE(f.frame->windowTitle(), QStringLiteral("report.txt - Quorvel"));
    QVERIFY(catcher.boxes().isEmpty());

    // A new document afterwards forgets the file.
    QVERIFY(tmpl->OpenDocumentFile(QString()));
    QVERIFY(doc->GetPathName().isEmpty());
    QCOMPARE(opened.count(), 1);
}

void tst_DocView::unopenableFileIsReportedAndFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unreadable");
    QTest::newRow("missing") << QStringLiteral("missing.txt") << false;
    QTest::newRow("a folder") << QStringLiteral("folder") << false;
    QTest::newRow("no read permission") << QStringLiteral("locked.txt") << true;
}

void tst_DocView::unopenableFileIsReportedAndFails()
{
    QFETCH(QString, name);
    QFETCH(bool, unreadable);
    QTemporaryDir dir;
    QString path = dir.filePath(name);
    if (name == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(name));
    if (unreadable) {
        if (geteuid() == 0)
            QSKIP("root reads every file");
        path = writeFile(dir, name);
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    }
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    QSignalSpy opened(tmpl.get(), &SingleDocTemplate::documentOpened);
    MessageBoxCatcher catcher;

    QVERIFY(!tmpl->OpenDocumentFile(path));

    QCOMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box box = catcher.boxes().constFirst();
    QCOMPARE(box.title, QStringLiteral("Corvantis"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    QVERIFY2(box.text.startsWith(QStringLiteral("Failed to open document.")), qPrintable(box.text));
    QVERIFY2(box.text.contains(path), qPrintable(box.text));
    QCOMPARE(opened.count(), 0);
    // Nothing half-made stays behind.
    QVERIFY(!tmpl->frame());
    QVERIFY(!tmpl->document());
    QVERIFY(!f.frame);
    QVERIFY(!f.document);
}

void tst_DocView::failedOpenKeepsTheCurrentDocument()
{
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    Document *doc = tmpl->OpenDocumentFile(QString());
    QVERIFY(doc);
    MessageBoxCatcher catcher;

    QVERIFY(!tmpl->OpenDocumentFile(QStringLiteral("/nonexistent/quorvel/file")));

    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(tmpl->document(), doc);
    QVERIFY(f.frame);
    QCOMPARE(tmpl->frame(), f.frame.data());
    QCOMPARE(f.view->updateCount, 1);
}

void tst_DocView::refusedFrameCreationIsReportedAndFails_data()
{
    QTest::addColumn<bool>("refusePreCreate");
    QTest::addColumn<bool>("failCreate");
    QTest::addColumn<bool>("noView");
    QTest::newRow("PreCreateWindow refuses") << true << false << false;
    QTest::newRow("OnCreate fails") << false << true << false;
    QTest::newRow("the view cannot be created") << false << false << true;
}

void tst_DocView::refusedFrameCreationIsReportedAndFails()
{
    QFETCH(bool, refusePreCreate);
    QFETCH(bool, failCreate);
    QFETCH(bool, noView);
    Fixture f;
    f.refusePreCreate = refusePreCreate;
    f.failCreate = failCreate;
    f.noView = noView;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    MessageBoxCatcher catcher;

    QVERIFY(!tmpl->OpenDocumentFile(QString()));

    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().constFirst().text, QStringLiteral("Failed to create empty document."));
    QVERIFY(!f.frame);
    QVERIFY(!f.document);
    QVERIFY(!tmpl->frame());
    QVERIFY(!tmpl->document());
}

void tst_DocView::captionComposition_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("keepsTitleEmpty");
    QTest::addColumn<QString>("caption");
    QTest::newRow("new, default title")
        << QString() << false << QStringLiteral("Untitled - Quorvel");
    QTest::newRow("opened file") << QStringLiteral("a b.txt") << false
                                 << QStringLiteral("a b.txt - Quorvel");
    QTest::newRow("empty title, new") << QString() << true << QStringLiteral(" - Quorvel");
    QTest::newRow("empty title, opened")
        << QStringLiteral("x.txt") << true << QStringLiteral(" - Quorvel");
}

void tst_DocView::captionComposition()
{
    QFETCH(QString, fileName);
    QFETCH(bool, keepsTitleEmpty);
    QFETCH(QString, caption);
    QTemporaryDir dir;
    const QString path = fileName.isEmpty() ? QString() : writeFile(dir, fileName);
    TestView *view = nullptr;
    SingleDocTemplate tmpl(
        IDR_MAINFRAME, kDocString,
        [keepsTitleEmpty]() -> Document * {
            if (keepsTitleEmpty)
                return new UntitledDocument;
            return new TestDocument;
        },
        [] { return new FrameWindow; },
        [&view](QWidget *parent) { return view = new TestView(parent); });

    QVERIFY(tmpl.OpenDocumentFile(path));
    QCOMPARE(tmpl.frame()->windowTitle(), caption);
}

void tst_DocView::captionFollowsTheDocumentTitle()
{
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    Document *doc = tmpl->OpenDocumentFile(QString());
    QVERIFY(doc);
    doc->SetTitle(QStringLiteral("Plan"));
    QCOMPARE(f.frame->windowTitle(), QStringLiteral("Plan - Quorvel"));

    // A frame without a document shows its base title only.
    FrameWindow bare;
    QVERIFY(bare.LoadFrame(QStringLiteral("Quorvel"), nullptr));
    bare.OnUpdateFrameTitle();
    QCOMPARE(bare.windowTitle(), QStringLiteral("Quorvel"));
    QVERIFY(!bare.GetActiveView());
}

void tst_DocView::commandRouting_data()
{
    // The view takes 1, the document 2, the frame 3, the application 4; nobody takes 5.
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QList<int>>("route"); // who saw it: 1 view, 2 document, 3 frame, 4 application
    QTest::newRow("view") << 1 << true << QList<int> { 1 };
    QTest::newRow("document") << 2 << true << QList<int> { 1, 2 };
    QTest::newRow("frame") << 3 << true << QList<int> { 1, 2, 3 };
    QTest::newRow("application") << 4 << true << QList<int> { 1, 2, 3, 4 };
    QTest::newRow("nobody") << 5 << false << QList<int> { 1, 2, 3, 4 };
}

void tst_DocView::commandRouting()
{
    QFETCH(int, id);
    QFETCH(bool, handled);
    QFETCH(QList<int>, route);
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    bool appSaw = false;
    tmpl->SetApplicationCommands([&appSaw](int command) {
        appSaw = true;
        return command == 4;
    });
    QVERIFY(tmpl->OpenDocumentFile(QString()));

    QCOMPARE(f.frame->OnCmdMsg(id), handled);

    QList<int> seen;
    if (!f.view->commands.isEmpty())
        seen.append(1);
    if (!f.document->commands.isEmpty())
        seen.append(2);
    if (!f.frame->commands.isEmpty())
        seen.append(3);
    if (appSaw)
        seen.append(4);
    QCOMPARE(seen, route);
}

void tst_DocView::saveWritesTheDocumentAndRecordsTheFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.txt"));
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    QVERIFY(tmpl->OpenDocumentFile(QString()));
    QSignalSpy recorded(tmpl.get(), &SingleDocTemplate::documentOpened);
    f.document->stored = "saved bytes";

    // Without a file of its own the document asks for one first, from the user's Documents.
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    QString dialogTitle;
    QString dialogFolder;
    const ModalAnswerer<QFileDialog> answerer(
        [&](QFileDialog *dialog) {
            dialogTitle = dialog->windowTitle();
            dialogFolder = dialog->directory().absolutePath();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        },
        0, ModalAnswerer<QFileDialog>::FirstOnly);
    QVERIFY(f.frame->OnCmdMsg(ID_FILE_SAVE));
    qputenv("HOME", savedHome);

    QCOMPARE(dialogTitle, QStringLiteral("另存为"));
    QCOMPARE(dialogFolder, home.filePath(QStringLiteral("Documents")));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("saved bytes"));
    QCOMPARE(f.document->GetPathName(), path);
    QCOMPARE(f.frame->windowTitle(), QStringLiteral("saved.txt - Quorvel"));
    QCOMPARE(recorded.count(), 1);
    QCOMPARE(recorded.at(0).at(0).toString(), path);

    // With a file it writes straight to it; a file that cannot be written is reported.
    f.document->stored = "again";
    QVERIFY(f.document->DoFileSave());
    saved.close();
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("again"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    f.document->SetPathName(dir.filePath(QStringLiteral("sub")));
    MessageBoxCatcher catcher;
    QVERIFY(!f.document->DoFileSave());
    QCOMPARE(catcher.boxes().size(), 1);
    QVERIFY(
        catcher.boxes().constFirst().text.startsWith(QStringLiteral("Failed to save document.")));
}

void tst_DocView::frameClosedByItsOwnerIsForgotten()
{
    Fixture f;
    std::unique_ptr<SingleDocTemplate> tmpl(f.make());
    QVERIFY(tmpl->OpenDocumentFile(QString()));
    delete f.frame.data();
    QVERIFY(!tmpl->frame());

    // The next document brings up a frame again.
    QVERIFY(tmpl->OpenDocumentFile(QString()));
    QVERIFY(tmpl->frame());
    QCOMPARE(f.view->updateCount, 1);
}

void tst_DocView::messageBoxPlacedOverItsOwner_data()
{
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("placed");
    // A screen of 1280 × 1024 whose top 30 pixels a panel takes.
    QTest::newRow("centred over the login dialog")
        << QRect(335, 373, 609, 278) << QRect(490, 462, 300, 100);
    QTest::newRow("owner smaller than the box")
        << QRect(600, 500, 100, 50) << QRect(500, 475, 300, 100);
    QTest::newRow("owner at the top left") << QRect(0, 0, 200, 80) << QRect(0, 30, 300, 100);
    QTest::newRow("owner off the right and bottom edges")
        << QRect(1200, 1000, 400, 300) << QRect(980, 924, 300, 100);
    QTest::newRow("maximised owner") << QRect(0, 30, 1280, 994) << QRect(490, 477, 300, 100);
}

void tst_DocView::messageBoxPlacedOverItsOwner()
{
    QFETCH(QRect, owner);
    QFETCH(QRect, placed);
    QCOMPARE(OwnedMessageBox::placedOver(QSize(300, 100), owner, QRect(0, 30, 1280, 994)), placed);
}

QTEST_MAIN(tst_DocView)
#include "tst_docview.moc"
