#include "BrowserSideLoader.h"

#include "BrowserLibrary.h"
#include "EnginePrefetch.h"
#include "GraphicsShareContext.h"

#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QWidget>

#include <cstdio>

BrowserSideLoader::BrowserSideLoader(std::string programFolder,
                                     std::function<const char *()> portalUrl,
                                     Settings::Source settings, QObject *parent)
    : QObject(parent)
    , m_folder(std::move(programFolder))
    , m_portalUrl(std::move(portalUrl))
    , m_settings(std::move(settings))
{
}

BrowserSideLoader::~BrowserSideLoader()
{
    stop();
}

void BrowserSideLoader::startAtFirstPaintOf(QWidget *window)
{
    if (m_state != State::Idle || !window)
        return;
    m_state = State::WaitingForPaint;
    m_watched = window;
    window->installEventFilter(this);
}

bool BrowserSideLoader::eventFilter(QObject *watched, QEvent *event)
{
    // A window paints only once it is exposed, and reaches the screen when its painting is
    // done: the loading follows at the next turn of the event loop.
    if (watched == m_watched && event->type() == QEvent::Paint
        && m_state == State::WaitingForPaint) {
        stopWatching();
        QMetaObject::invokeMethod(this, &BrowserSideLoader::startAfterPaint, Qt::QueuedConnection);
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
    stopWatching();
    m_state = State::Loading;
    // The OpenGL driver and the engine's libraries take a while to load: off this thread where
    // the window system lets a context be made elsewhere (asking that makes a trial context, so
    // the loading thread asks), and the share context first, so that the engine finds it when
    // its library comes in.
    const bool toBeMade = GraphicsShareContext::toBeMade();
    GraphicsShareContext::standIn();
    m_worker = std::thread([this, toBeMade] {
        if (toBeMade && GraphicsShareContext::creatableOffThread())
            GraphicsShareContext::create();
        else
            m_loaded.contextOnThisThread = toBeMade;
        const std::set<std::string> before = EnginePrefetch::mappedFiles();
        m_loaded.entry = loadBrowserLibrary(m_folder, m_loaded.error);
        if (m_loaded.entry)
            EnginePrefetch::prefetchSince(before);
        QMetaObject::invokeMethod(this, &BrowserSideLoader::loaded, Qt::QueuedConnection);
    });
}

void BrowserSideLoader::loaded()
{
    joinWorker();
    if (m_state != State::Loading)
        return;
    if (m_loaded.contextOnThisThread) {
        GraphicsShareContext::create();
        GraphicsShareContext::releaseAtExit();
    }
    if (!m_loaded.entry) {
        // The one report the program gives of it: the library's loader's own words.
        std::fprintf(stderr, "Quorvel: %s\n", m_loaded.error.c_str());
        finish(false);
        return;
    }
    BrowserSideSettings settings;
    settings.portalUrl = m_portalUrl;
    settings.settings = m_settings;
    settings.programFolder = QFile::decodeName(m_folder.c_str());
    settings.softwareCompositing = !GraphicsShareContext::valid();
    m_side.reset(m_loaded.entry(settings));
    m_state = State::Starting;
    m_side->startEngine([this](bool ok) { finish(ok); });
}

void BrowserSideLoader::finish(bool ok)
{
    if (m_state != State::Loading && m_state != State::Starting)
        return;
    m_state = ok ? State::Started : State::Failed;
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
    stopWatching();
    if (m_state == State::Idle || m_state == State::WaitingForPaint || m_state == State::Loading
        || m_state == State::Starting)
        m_state = State::Stopped;
    joinWorker();
    if (m_side)
        m_side->endEngineStartup();
}

std::unique_ptr<BrowserSide> BrowserSideLoader::takeBrowserSide()
{
    return m_state == State::Started ? std::move(m_side) : nullptr;
}

void BrowserSideLoader::joinWorker()
{
    if (!m_worker.joinable())
        return;
    // What the thread left in m_loaded is this thread's from here on.
    m_worker.join();
    GraphicsShareContext::releaseAtExit();
}

void BrowserSideLoader::stopWatching()
{
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = nullptr;
}
