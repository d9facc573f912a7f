#include "BrowserSideLoader.h"

#include "BrowserLibrary.h"
#include "EnginePrefetch.h"
#include "GraphicsShareContext.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <cstdio>

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Two notes of the engine that say what was chosen on purpose, while its library comes in and
// starts: that it came in after the application object (the point here; what it asks for is in
// place by then, the share context or else software compositing), and, without OpenGL, that it
// found no OpenGL to draw with (it draws in software then, as chosen).
void dropChosenNotes(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("Qt WebEngine seems to be initialized from a plugin"))
            || message.startsWith(QLatin1String("No suitable graphics backend found"))))
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

BrowserSideLoader::BrowserSideLoader(const char *programFolder, char *(*portalUrl)(),
                                     QObject *parent)
    : QObject(parent)
    , m_folder(programFolder)
    , m_portalUrl(portalUrl)
{
}

BrowserSideLoader::~BrowserSideLoader()
{
    stop();
}

void BrowserSideLoader::startInBackground()
{
    if (m_state != State::Idle)
        return;
    m_state = State::WaitingForPaint;
    QCoreApplication::instance()->installEventFilter(this);
}

bool BrowserSideLoader::eventFilter(QObject *watched, QEvent *event)
{
    // The window paints while this event is delivered; the loading follows at the next turn of
    // the event loop.
    if (event->type() == QEvent::Expose && m_state == State::WaitingForPaint) {
        const auto *window = qobject_cast<QWindow *>(watched);
        if (window && window->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &BrowserSideLoader::startAfterPaint,
                                      Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void BrowserSideLoader::startAfterPaint()
{
    if (m_state != State::WaitingForPaint)
        return;
    // Let the window system have the painted frame before anything else.
    QGuiApplication::sync();
    load();
}

void BrowserSideLoader::load()
{
    QCoreApplication::instance()->removeEventFilter(this);
    m_state = State::Loading;
    // The OpenGL driver and the engine's libraries take a while to load: off this thread where
    // the window system lets a context be made elsewhere (asking that makes a trial context, so
    // the worker asks), and the share context first, so that the engine finds it when its
    // library comes in.
    const bool toBeMade = GraphicsShareContext::toBeMade();
    GraphicsShareContext::standIn();
    g_previousHandler = qInstallMessageHandler(dropChosenNotes);
    m_notesFiltered = true;
    m_worker.reset(QThread::create([this, toBeMade] {
        if (toBeMade && GraphicsShareContext::creatableOffThread())
            GraphicsShareContext::create();
        else
            m_contextOnThisThread = toBeMade;
        const std::set<std::string> before = EnginePrefetch::mappedFiles();
        m_entry = loadBrowserLibrary(m_folder, m_error);
        if (m_entry)
            EnginePrefetch::prefetchSince(before);
        QMetaObject::invokeMethod(this, &BrowserSideLoader::loaded, Qt::QueuedConnection);
        m_workerDone.store(true, std::memory_order_release);
    }));
    m_worker->start();
}

void BrowserSideLoader::loaded()
{
    joinWorker();
    if (m_state != State::Loading)
        return;
    if (m_contextOnThisThread) {
        GraphicsShareContext::create();
        GraphicsShareContext::releaseAtExit();
    }
    if (!m_entry) {
        // The one report the program gives of it: the library's loader's own words.
        endNoteFilter();
        std::fprintf(stderr, "Quorvel: %s\n", m_error.c_str());
        finish(false);
        return;
    }
    BrowserSideSettings settings;
    settings.portalUrl = m_portalUrl;
    settings.softwareCompositing = !GraphicsShareContext::valid();
    m_side = m_entry(settings);
    m_state = State::Starting;
    m_side->startEngine([this](bool ok) { finish(ok); });
}

void BrowserSideLoader::finish(bool ok)
{
    if (m_state != State::Loading && m_state != State::Starting)
        return;
    m_state = ok ? State::Started : State::Failed;
    endNoteFilter();
    emit finished(ok);
}

bool BrowserSideLoader::waitUntilStarted()
{
    if (m_state == State::Idle || m_state == State::WaitingForPaint)
        load();
    if (m_state == State::Loading || m_state == State::Starting) {
        QEventLoop loop;
        connect(this, &BrowserSideLoader::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (m_side)
        m_side->endEngineStartup();
    return m_state == State::Started;
}

void BrowserSideLoader::stop()
{
    if (m_state == State::WaitingForPaint)
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_state == State::Idle || m_state == State::WaitingForPaint || m_state == State::Loading
        || m_state == State::Starting)
        m_state = State::Stopped;
    joinWorker();
    endNoteFilter();
    if (m_side)
        m_side->endEngineStartup();
}

void BrowserSideLoader::joinWorker()
{
    if (!m_worker)
        return;
    m_worker->wait();
    m_workerDone.load(std::memory_order_acquire);
    GraphicsShareContext::releaseAtExit();
}

void BrowserSideLoader::endNoteFilter()
{
    if (m_notesFiltered)
        qInstallMessageHandler(g_previousHandler);
    m_notesFiltered = false;
}

BrowserSide *BrowserSideLoader::browserSide() const
{
    return m_state == State::Started ? m_side : nullptr;
}
