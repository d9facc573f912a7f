#include "ScriptDialog.h"

#include "Strings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ScriptDialog::ScriptDialog(Kind kind, const QString &origin, const QString &text,
                           const QString &defaultValue, bool offerBlocking, QWidget *window)
    : QDialog(window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(origin);
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    auto *message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("message"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(message);
    if (kind == Prompt) {
        m_editValue = new QLineEdit(defaultValue, this);
        m_editValue->setObjectName(QStringLiteral("value"));
        layout->addWidget(m_editValue);
    }
    if (offerBlocking) {
        m_checkBlock = new QCheckBox(fixedText(Strings::ScriptDialogBlock), this);
        m_checkBlock->setObjectName(QStringLiteral("block"));
        layout->addWidget(m_checkBlock);
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok =
        buttons->addButton(fixedText(Strings::OkButton), QDialogButtonBox::AcceptRole);
    if (kind != Alert)
        buttons->addButton(fixedText(Strings::CancelButton), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (m_editValue)
        m_editValue->setFocus();
    else
        ok->setFocus();
}

bool ScriptDialog::run()
{
    // Not modal: a window blocked by a modal dialog ignores its close button.
    QWidget *window = parentWidget() ? parentWidget()->window() : nullptr;
    if (window)
        window->installEventFilter(this);
    QPointer<ScriptDialog> guard(this);
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    activateWindow();
    loop.exec();
    if (!guard)
        return false;
    if (window)
        window->removeEventFilter(this);
    if (m_bWindowClosing && window) {
        // Once the page has its answer and nothing of this call is left on the stack.
        QTimer::singleShot(0, window, [window] { window->close(); });
    }
    return result() == QDialog::Accepted;
}

QString ScriptDialog::value() const
{
    return m_editValue ? m_editValue->text() : QString();
}

bool ScriptDialog::blockingChosen() const
{
    return m_checkBlock && m_checkBlock->isChecked();
}

bool ScriptDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close && isVisible()) {
        m_bWindowClosing = true;
        event->ignore();
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
