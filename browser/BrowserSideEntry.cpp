#include "BrowserEngineStartup.h"
#include "BrowserSide.h"
#include "CMainFrame.h"
#include "CQuorvelDoc.h"
#include "CQuorvelView.h"
#include "PortalProfile.h"
#include "WebEngineEnvironment.h"

#include <QLoggingCategory>
#include <QAccessible>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QtGlobal>

#include <mutex>

namespace {

// The engine's report of its graphics set-up, which it gives at every start, is off: the program
// keeps no log. While the engine comes up, so are plain warnings (qWarning's, of no category),
// which the engine gives there only to say what was chosen on purpose: Qt 6.8's engine looks
// for a graphics card to tune Chromium for, through OpenGL, then Vulkan, and warns when it finds
// none it knows (always so without OpenGL, and with a driver it does not name, Mesa's
// softpipe); and without OpenGL it warns that it found no graphics back end (it draws in
// software, as chosen). The program itself writes none.
void quietWhileStarting(bool starting)
{
    QLoggingCategory::setFilterRules(starting ? QStringLiteral("qt.webenginecontext.info=false\n"
                                                               "default.warning=false")
                                              : QStringLiteral("qt.webenginecontext.info=false"));
}

class BrowserSideImpl : public BrowserSide
{
public:
    explicit BrowserSideImpl(const BrowserSideSettings &settings)
        : m_portalUrl(settings.portalUrl)
    {
        PortalProfile *shared = PortalProfile::of(QWebEngineProfile::defaultProfile());
        shared->setSettings(settings.settings);
        if (!settings.programFolder.isEmpty())
            shared->setProgramFolder(settings.programFolder);
    }

    void startEngine(std::function<void(bool ok)> done) override
    {
        bool ok = false;
        if (m_startup.hasEnded(&ok)) {
            const auto answer = [done, ok] { done(ok); };
            QMetaObject::invokeMethod(&m_startup, answer, Qt::QueuedConnection);
            return;
        }
        QObject::connect(&m_startup, &BrowserEngineStartup::finished, &m_startup,
                         [done = std::move(done)](bool ok) {
                             quietWhileStarting(false);
                             done(ok);
                         });
        m_startup.start();
    }
    void endEngineStartup() override
    {
        QObject::disconnect(&m_startup, &BrowserEngineStartup::finished, nullptr, nullptr);
        m_startup.stop();
        quietWhileStarting(false);
    }
    Document *newDocument() override { return new CQuorvelDoc; }
    FrameWindow *newFrame() override { return new CMainFrame; }
    View *newView(QWidget *parent) override { return new CQuorvelView(m_portalUrl, parent); }

private:
    const std::function<const char *()> m_portalUrl;
    BrowserEngineStartup m_startup;
};

void addEngineFlag(const char *flag)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' + flag));
}

// What the engine needs of the process before it comes up, done once.
void prepareProcess(bool softwareCompositing)
{
    prepareWebEngine();
    quietWhileStarting(true);
    if (softwareCompositing) {
        // Without a context to share, Qt Quick's OpenGL back end under the views would fail at
        // their first frame: they draw in software, and so does the engine.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        addEngineFlag("--disable-gpu");
    }
    // With a screen reader or another assistive technology listening, the engine builds the
    // pages' accessibility trees from the start, so that the portal's pages are read; without
    // one it does not pay for them.
    if (QAccessible::isActive())
        addEngineFlag("--force-renderer-accessibility");
    // The engine's context comes up with the default profile.
    QWebEngineProfile::defaultProfile();
}

} // namespace

extern "C" Q_DECL_EXPORT BrowserSide *QuorvelBrowserSide(const BrowserSideSettings &settings)
{
    static std::once_flag prepared;
    std::call_once(prepared, prepareProcess, settings.softwareCompositing);
    return new BrowserSideImpl(settings);
}
