#include "LoginMessenger.h"

#include "OwnedMessageBox.h"
#include "Strings.h"

#include <QCoreApplication>
#include <QWidget>

namespace {

const QEvent::Type kShowMessageEvent = QEvent::Type(QEvent::registerEventType());

class ShowMessageEvent : public QEvent
{
public:
    ShowMessageEvent(const QString &text, std::function<void()> dismissed)
        : QEvent(kShowMessageEvent)
        , text(text)
        , dismissed(std::move(dismissed))
    {
    }
    const QString text;
    std::function<void()> dismissed;
};

} // namespace

LoginMessenger::LoginMessenger(QWidget *owner)
    : QObject(owner)
{
}

void LoginMessenger::showLoginMessage(const QString &text, std::function<void()> dismissed)
{
    // The box gets a string of its own: none of its data is shared with the caller's thread.
    const QString copy(text.constData(), text.size());
    QCoreApplication::postEvent(this, new ShowMessageEvent(copy, std::move(dismissed)));
}

void LoginMessenger::postLoginSucceeded()
{
    QCoreApplication::postEvent(parent(), new QEvent(LoginSucceededEvent));
}

void LoginMessenger::customEvent(QEvent *event)
{
    if (event->type() != kShowMessageEvent)
        return QObject::customEvent(event);
    auto *request = static_cast<ShowMessageEvent *>(event);
    auto *box =
        new OwnedMessageBox(QMessageBox::Warning, fixedText(Strings::LoginMessageCaption),
                            request->text, QMessageBox::Ok, static_cast<QWidget *>(parent()));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(fixedText(Strings::LoginMessageCaption));
    box->setAccessibleDescription(fixedText(Strings::LoginMessageDescription));
    box->setWindowModality(Qt::WindowModal);
    connect(box, &QDialog::finished, box,
            [dismissed = std::move(request->dismissed)] { dismissed(); });
    box->open();
}
