#include "BrowserEngineStartup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWindow>

BrowserEngineStartup::BrowserEngineStartup(QObject *parent)
    : QObject(parent)
{
}

BrowserEngineStartup::~BrowserEngineStartup()
{
    stop();
}

void BrowserEngineStartup::startInBackground()
{
    if (m_state != State::Idle)
        return;
    m_state = State::WaitingForPaint;
    QCoreApplication::instance()->installEventFilter(this);
}

bool BrowserEngineStartup::eventFilter(QObject *watched, QEvent *event)
{
    // The window paints while this event is delivered; the start-up follows at the next turn
    // of the event loop.
    if (event->type() == QEvent::Expose && m_state == State::WaitingForPaint) {
        const auto *window = qobject_cast<QWindow *>(watched);
        if (window && window->isExposed()) {
            QCoreApplication::instance()->removeEventFilter(this);
            QMetaObject::invokeMethod(this, &BrowserEngineStartup::startAfterPaint, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

void BrowserEngineStartup::startAfterPaint()
{
    if (m_state != State::WaitingForPaint)
        return;
    // The engine's start takes the user-interface thread for a while: let the window system
    // have the painted frame first.
    QGuiApplication::sync();
    start();
}

void BrowserEngineStartup::start()
{
    QCoreApplication::instance()->removeEventFilter(this);
    m_state = State::Starting;
    m_page = new QWebEnginePage(QWebEngineProfile::defaultProfile(), this);
    connect(m_page, &QWebEnginePage::loadFinished, this, &BrowserEngineStartup::finish);
    // A page process that cannot be started, or ends before the page is there, shows as this.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] { finish(false); });
    m_page->load(QUrl(QStringLiteral("about:blank")));
}

void BrowserEngineStartup::finish(bool ok)
{
    if (m_state != State::Starting)
        return;
    m_state = ok ? State::Started : State::Failed;
    emit finished(ok);
}

bool BrowserEngineStartup::waitUntilStarted()
{
    if (m_state == State::Idle || m_state == State::WaitingForPaint)
        start();
    if (m_state == State::Starting) {
        QEventLoop loop;
        connect(this, &BrowserEngineStartup::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    releasePage();
    return m_state == State::Started;
}

void BrowserEngineStartup::stop()
{
    if (m_state == State::WaitingForPaint)
        QCoreApplication::instance()->removeEventFilter(this);
    if (m_state == State::Idle || m_state == State::WaitingForPaint || m_state == State::Starting)
        m_state = State::Stopped;
    releasePage();
}

void BrowserEngineStartup::releasePage()
{
    delete m_page;
    m_page = nullptr;
}
