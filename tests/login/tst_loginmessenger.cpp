#include "LoginAttempt.h"
#include "LoginDialogLink.h"
#include "LoginMessenger.h"
#include "LoginSession.h"
#include "LoginWorker.h"
#include "ModalAnswerer.h"
#include "PortalAddress.h"
#include "ReplyText.h"
#include "ScriptedPeer.h"
#include "Strings.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QtTest>

#include <thread>

namespace {

// A dialog as the worker reaches it through the real messenger.
class OwnerDialog : public QWidget, public LoginDialogLink
{
public:
    OwnerDialog()
        : m_messenger(this)
    {
    }

    char *portalUrl() const override { return m_portalUrl; }
    void showLoginMessage(const QString &text, std::function<void()> dismissed) override
    {
        m_messenger.showLoginMessage(text, std::move(dismissed));
    }
    void postLoginSucceeded() override { m_messenger.postLoginSucceeded(); }

    int succeededEvents = 0; // delivered on the owner's own thread
    mutable char m_portalUrl[PortalAddress::kPortalUrlSize] = {};

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == LoginMessenger::LoginSucceededEvent) {
            if (QThread::currentThread() == thread())
                ++succeededEvents;
            return true;
        }
        return QWidget::event(event);
    }

private:
    LoginMessenger m_messenger;
};

} // namespace

class tst_LoginMessenger : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void boxIsModalToTheOwnerAndHoldsTheWorker();
    void successReachesTheOwnerAsAnEvent();
    void abandonWhileTheBoxIsUp();

private:
    std::unique_ptr<ScriptedPeer> m_peer;
};

void tst_LoginMessenger::init()
{
    QVERIFY(LoginSession::instance().m_inFlight.TryLock());
    LoginSession::instance().m_strAccount = "demo";
    LoginSession::instance().m_strPassword = "pw";
}

void tst_LoginMessenger::cleanup()
{
    m_peer.reset();
    qunsetenv("QUORVEL_LOGIN_HOST");
    LoginSession::instance().m_inFlight.Unlock();
}

void tst_LoginMessenger::boxIsModalToTheOwnerAndHoldsTheWorker()
{
    m_peer = std::make_unique<ScriptedPeer>(ScriptedPeer::reply(loginResultReply("0")));
    qputenv("QUORVEL_LOGIN_HOST", m_peer->hostSetting());
    OwnerDialog owner;
    owner.show();
    auto attempt = std::make_shared<LoginAttempt>(owner, LoginSession::instance());
    std::thread worker(LoginThreadProc, attempt);

    QTRY_VERIFY_WITH_TIMEOUT(shownDialog<QMessageBox>(&owner), 10000);
    QMessageBox *box = shownDialog<QMessageBox>(&owner);
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->windowTitle(), fixedText(Strings::LoginMessageCaption));
    QCOMPARE(box->text(), fixedText(Strings::LoginRejected));
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->parentWidget(), &owner);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QCOMPARE(QApplication::activeModalWidget(), box);

    // The worker waits for the user, holding the guard.
    QTest::qWait(100);
    QVERIFY(!attempt->finished());
    QVERIFY(!LoginSession::instance().m_inFlight.TryLock());

    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY_WITH_TIMEOUT(attempt->finished(), 10000);
    worker.join();
    QVERIFY(!shownDialog<QMessageBox>(&owner));
    QCOMPARE(owner.succeededEvents, 0);
    QVERIFY(LoginSession::instance().m_inFlight.TryLock());
}

void tst_LoginMessenger::successReachesTheOwnerAsAnEvent()
{
    m_peer = std::make_unique<ScriptedPeer>(
        ScriptedPeer::reply(loginResultReply("http://portal.example.com/?ver=2")));
    qputenv("QUORVEL_LOGIN_HOST", m_peer->hostSetting());
    OwnerDialog owner;
    owner.show();
    std::thread worker(LoginThreadProc,
                       std::make_shared<LoginAttempt>(owner, LoginSession::instance()));
    QTRY_COMPARE_WITH_TIMEOUT(owner.succeededEvents, 1, 10000);
    worker.join();
    QCOMPARE(QByteArray(owner.m_portalUrl), QByteArray("http://portal.example.com/?ver=430"));
    QVERIFY(!shownDialog<QMessageBox>(&owner));
}

void tst_LoginMessenger::abandonWhileTheBoxIsUp()
{
    m_peer = std::make_unique<ScriptedPeer>(
        ScriptedPeer::reply(httpReply("HTTP/1.1 404 Not Found", "")));
    qputenv("QUORVEL_LOGIN_HOST", m_peer->hostSetting());
    auto owner = std::make_unique<OwnerDialog>();
    owner->show();
    auto attempt = std::make_shared<LoginAttempt>(*owner, LoginSession::instance());
    std::thread worker(LoginThreadProc, attempt);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialog<QMessageBox>(owner.get()), 10000);
    QCOMPARE(shownDialog<QMessageBox>(owner.get())->text(), fixedText(Strings::LoginCallFailed));

    attempt->abandon();
    owner.reset(); // the box goes with its owner, never dismissed
    QTRY_VERIFY_WITH_TIMEOUT(attempt->finished(), 1000);
    worker.join();
}

QTEST_MAIN(tst_LoginMessenger)
#include "tst_loginmessenger.moc"
