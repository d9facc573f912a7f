// The fair floor for the start-up benchmark: the login dialog's look and nothing else. The same
// frameless dialog, with the same widgets where the login template puts them, the same Chinese
// texts, the login and quit images and the application icon from the same resources, and the
// background image read from the file the login dialog reads (the path is the argument); no
// login, no key store, no engine, no translations. What it costs to paint is what any program
// showing this dialog pays.

#include "BitmapButton.h"
#include "DialogUnits.h"
#include "ImageFile.h"
#include "MyOPCStatic.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace {

class SameWidgetsDialog : public QDialog
{
public:
    explicit SameWidgetsDialog(QString background)
        : QDialog(nullptr, Qt::Window | Qt::FramelessWindowHint)
        , m_background(std::move(background))
    {
        setFixedSize(dialogUnitsToPixelsX(406), dialogUnitsToPixelsY(171));
        auto *login = new BitmapButton(fixedText(Strings::LoginButton), this);
        login->setGeometry(dialogUnitsToPixels(345, 123, 52, 16));
        login->setAutoDefault(false);
        login->setDefault(true);
        login->LoadBitmaps(IDB_LOGIN_NORMAL, IDB_LOGIN_PRESSED, IDB_LOGIN_PRESSED);
        auto *account = new QLineEdit(this);
        account->setGeometry(dialogUnitsToPixels(38, 124, 90, 15));
        auto *password = new QLineEdit(this);
        password->setGeometry(dialogUnitsToPixels(168, 124, 89, 15));
        password->setEchoMode(QLineEdit::Password);
        auto *prompt = new MyOPCStatic(this);
        prompt->setGeometry(dialogUnitsToPixels(18, 154, 228, 13));
        prompt->setText(fixedText(Strings::PromptInitial));
        auto *quit = new BitmapButton(fixedText(Strings::QuitButton), this);
        quit->setGeometry(dialogUnitsToPixels(386, 6, 10, 10));
        quit->setAutoDefault(false);
        quit->LoadBitmaps(IDB_QUIT_NORMAL, IDB_QUIT_PRESSED, IDB_QUIT_PRESSED);
        auto *company = new QLineEdit(this);
        company->setGeometry(dialogUnitsToPixels(101, 26, 63, 12));
        company->setEnabled(false);
        company->hide();
        (new QPushButton(fixedText(Strings::ForgotPasswordButton), this))
            ->setGeometry(dialogUnitsToPixels(250, 150, 44, 14));
        (new QPushButton(fixedText(Strings::CannotLoginButton), this))
            ->setGeometry(dialogUnitsToPixels(300, 150, 43, 14));
        (new QPushButton(fixedText(Strings::ContactServiceButton), this))
            ->setGeometry(dialogUnitsToPixels(348, 150, 43, 14));
        (new QCheckBox(this))->setGeometry(dialogUnitsToPixels(320, 127, 8, 8));
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = geometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        // As the login dialog with nothing remembered: no control has the focus.
        setFocus(Qt::OtherFocusReason);
        QDialog::showEvent(event);
        raise();
        activateWindow();
    }

    void paintEvent(QPaintEvent *) override
    {
        const QImage background = readImageFile(m_background, "BMP");
        if (background.isNull())
            return;
        QPainter painter(this);
        painter.drawImage(rect(), background);
    }

private:
    QString m_background;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(
        QPixmap::fromImage(readImageFile(QStringLiteral(":/icons/%1").arg(IDR_MAINFRAME), "PNG"))));
    SameWidgetsDialog dialog(argc > 1 ? QFile::decodeName(argv[1]) : QString());
    return dialog.exec();
}
