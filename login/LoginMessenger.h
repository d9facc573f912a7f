#pragma once

#include "ResourceIds.h"

#include <QEvent>
#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The Qt side of a login dialog's LoginDialogLink: message boxes owned by the dialog and the
// success message, both callable from the worker's thread. Widgets live on the user-interface
// thread only, so each box is put up there: a QMessageBox with the warning icon, an OK button
// and the caption "信息提示", window-modal to the owner (which is disabled while it is up).
// WM_LOGIN_SUCCEEDED reaches the owner as a posted QEvent of type LoginSucceededEvent.
//
// Make it on the user-interface thread with the dialog as owner; it is the owner's child.
class LoginMessenger : public QObject
{
    Q_OBJECT

public:
    static constexpr QEvent::Type LoginSucceededEvent = QEvent::Type(WM_LOGIN_SUCCEEDED);

    explicit LoginMessenger(QWidget *owner);

    // Any thread. Returns at once; dismissed runs on the user-interface thread when the user
    // has closed the box.
    void showLoginMessage(const QString &text, std::function<void()> dismissed);
    // Any thread.
    void postLoginSucceeded();

protected:
    void customEvent(QEvent *event) override;
};
