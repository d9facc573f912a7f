#include "DesktopOpener.h"

#include "OwnedMessageBox.h"
#include "Strings.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>

namespace {

void sayNotOpened(const QUrl &url, QWidget *owner)
{
    const bool link = !url.isLocalFile();
    const QString what = link ? url.toDisplayString() : QDir::toNativeSeparators(url.toLocalFile());
    auto *box = new OwnedMessageBox(
        QMessageBox::Warning, fixedText(Strings::ProductName),
        fixedText(link ? Strings::DesktopCannotOpenLink : Strings::DesktopCannotOpenFile).arg(what),
        QMessageBox::NoButton, owner);
    box->setObjectName(QStringLiteral("notOpened"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    QPushButton *copy = link
        ? box->addButton(fixedText(Strings::CopyAddressButton), QMessageBox::ActionRole)
        : nullptr;
    box->setDefaultButton(box->addButton(fixedText(Strings::OkButton), QMessageBox::AcceptRole));
    QObject::connect(box, &QDialog::finished, box, [box, copy, url] {
        if (copy && box->clickedButton() == copy)
            QGuiApplication::clipboard()->setText(url.toString(QUrl::FullyEncoded));
    });
    box->open();
}

} // namespace

void openOnDesktop(const QUrl &url, QWidget *owner)
{
    // The answer comes after the desktop's program has had its say; the window may be gone.
    launchOnDesktop(url, [url, owner = QPointer<QWidget>(owner)](bool opened) {
        if (!opened)
            sayNotOpened(url, owner);
    });
}
