#include "BrowserEngineStartup.h"
#include "BrowserSide.h"
#include "CMainFrame.h"
#include "CQuorvelDoc.h"
#include "CQuorvelView.h"
#include "WebEngineEnvironment.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QtGlobal>

namespace {

// Plain warnings (qWarning's, of no category) are off for as long as it lives.
class PlainWarningsOff
{
public:
    PlainWarningsOff()
        : m_wereOn(QLoggingCategory::defaultCategory()->isWarningEnabled())
    {
        QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, false);
    }
    ~PlainWarningsOff() { QLoggingCategory::defaultCategory()->setEnabled(QtWarningMsg, m_wereOn); }
    PlainWarningsOff(const PlainWarningsOff &) = delete;
    PlainWarningsOff &operator=(const PlainWarningsOff &) = delete;

private:
    const bool m_wereOn;
};

class BrowserSideImpl : public BrowserSide
{
public:
    void startEngine(std::function<void(bool ok)> done) override
    {
        bool ok = false;
        if (m_startup.hasEnded(&ok)) {
            QMetaObject::invokeMethod(
                &m_startup, [done, ok] { done(ok); }, Qt::QueuedConnection);
            return;
        }
        QObject::connect(&m_startup, &BrowserEngineStartup::finished, &m_startup, std::move(done));
        m_startup.start();
    }
    void endEngineStartup() override
    {
        QObject::disconnect(&m_startup, &BrowserEngineStartup::finished, nullptr, nullptr);
        m_startup.stop();
    }
    Document *newDocument() override { return new CQuorvelDoc; }
    FrameWindow *newFrame() override { return new CMainFrame; }
    View *newView(QWidget *parent) override { return new CQuorvelView(parent); }

private:
    BrowserEngineStartup m_startup;
};

} // namespace

extern "C" Q_DECL_EXPORT BrowserSide *QuorvelBrowserSide(const BrowserSideSettings &settings)
{
    static BrowserSideImpl *side = nullptr;
    if (side)
        return side;
    prepareWebEngine();
    // The engine reports its graphics set-up at every start; the program keeps no log.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    if (settings.softwareCompositing) {
        // Without a context to share, Qt Quick's OpenGL back end under the views would fail at
        // their first frame: they draw in software, and so does the engine.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
                QByteArray(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --disable-gpu"));
    }
    {
        // The engine's context comes up with the default profile. As it does, Qt 6.8's engine
        // looks for a graphics card to tune Chromium for, through OpenGL, then Vulkan, and warns
        // when it finds none it knows: always so without OpenGL (eight warnings), and with a
        // driver it does not name (Mesa's softpipe). It draws all the same.
        const PlainWarningsOff quiet;
        QWebEngineProfile::defaultProfile();
    }
    CQuorvelView::SetPortalUrlSource(settings.portalUrl);
    // Lives as long as the process: the engine is not taken down before the program ends.
    side = new BrowserSideImpl;
    return side;
}
