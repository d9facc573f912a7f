#include "CAboutDlg.h"

#include "ResourceIds.h"
#include "Strings.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

// Template 100 in dialog units, laid out at x * 1.5 and y * 1.625 pixels.
QRect dialogRect(int x, int y, int cx, int cy)
{
    return QRect(qRound(x * 1.5), qRound(y * 1.625), qRound(cx * 1.5), qRound(cy * 1.625));
}

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowTitle(QString::fromUtf8(Strings::ProductName));
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    setFixedSize(dialogRect(0, 0, 235, 55).size());

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    const QRect iconRect = dialogRect(11, 14, 21, 20);
    icon->setGeometry(iconRect);
    const int side = qMin(iconRect.width(), iconRect.height());
    icon->setPixmap(QApplication::windowIcon().pixmap(side, side));

    auto *version = new QLabel(QString::fromUtf8(Strings::AboutVersion), this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(dialogRect(40, 10, 130, 8));

    auto *notice = new QLabel(QString::fromUtf8(Strings::AboutNotice), this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setGeometry(dialogRect(40, 26, 188, 24));

    auto *ok = new QPushButton(QString::fromUtf8(Strings::OkButton), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(dialogRect(178, 7, 50, 16));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
}
