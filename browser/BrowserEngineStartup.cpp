#include "BrowserEngineStartup.h"

#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

BrowserEngineStartup::BrowserEngineStartup(QObject *parent)
    : QObject(parent)
{
}

BrowserEngineStartup::~BrowserEngineStartup()
{
    stop();
}

void BrowserEngineStartup::start()
{
    if (m_state != State::Idle)
        return;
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

void BrowserEngineStartup::stop()
{
    if (m_state == State::Idle || m_state == State::Starting)
        m_state = State::Stopped;
    releasePage();
}

bool BrowserEngineStartup::hasEnded(bool *ok) const
{
    *ok = m_state == State::Started;
    return m_state == State::Started || m_state == State::Failed;
}

void BrowserEngineStartup::releasePage()
{
    delete m_page;
    m_page = nullptr;
}
