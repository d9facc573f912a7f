// The program's start-up as main() runs it, with a user at the login dialog: once the dialog is
// up, it types an account and a password and requests the login; when a line arrives on
// standard input it quits the dialog the way the first argument names ("button", "escape" or
// "close"). The process ends as the program does; tst_loginquit watches how fast and how cleanly.

#include "CLogin.h"
#include "CQuorvelApp.h"
#include "GraphicsShareContext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

namespace {

CLogin *loginDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<CLogin *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void requestLogin()
{
    CLogin *dialog = loginDialog();
    if (!dialog) {
        QTimer::singleShot(10, requestLogin);
        return;
    }
    dialog->findChild<QLineEdit *>(QStringLiteral("account"))->setText(QStringLiteral("demo01"));
    dialog->findChild<QLineEdit *>(QStringLiteral("password"))->setText(QStringLiteral("secret"));
    dialog->findChild<QAbstractButton *>(QStringLiteral("IDOK"))->click();
}

void quit(const QString &how)
{
    CLogin *dialog = loginDialog();
    if (!dialog)
        return;
    if (how == QLatin1String("button")) {
        dialog->findChild<QAbstractButton *>(QStringLiteral("quit"))->click();
    } else if (how == QLatin1String("escape")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    } else {
        dialog->close();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    GraphicsShareContext::beforeApplication();
    QApplication application(argc, argv);
    GraphicsShareContext::afterApplication();
    const QString how = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("button");

    QTimer::singleShot(0, requestLogin);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&input, how] {
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0)
            input.setEnabled(false);
        quit(how);
    });

    theApp.InitApplication();
    if (theApp.InitInstance())
        application.exec();
    return theApp.ExitInstance();
}
