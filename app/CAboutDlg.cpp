#include "CAboutDlg.h"

#include "DialogUnits.h"
#include "ResourceIds.h"
#include "Strings.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowTitle(fixedText(Strings::ProductName));
    setAccessibleName(fixedText(Strings::AboutDialogName));
    setAccessibleDescription(fixedText(Strings::AboutDialogDescription));
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    setFixedSize(dialogUnitsToPixels(0, 0, 235, 55).size());

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    const QRect iconRect = dialogUnitsToPixels(11, 14, 21, 20);
    icon->setGeometry(iconRect);
    const int side = qMin(iconRect.width(), iconRect.height());
    icon->setPixmap(QApplication::windowIcon().pixmap(side, side));
    icon->setAccessibleName(fixedText(Strings::AboutIconName));

    auto *version = new QLabel(fixedText(Strings::AboutVersion), this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(dialogUnitsToPixels(40, 10, 130, 8));

    auto *notice = new QLabel(fixedText(Strings::AboutNotice), this);
    notice->setObjectName(QStringLiteral("notice"));
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setGeometry(dialogUnitsToPixels(40, 26, 188, 24));

    auto *ok = new QPushButton(fixedText(Strings::OkButton), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(dialogUnitsToPixels(178, 7, 50, 16));
    ok->setDefault(true);
    ok->setAccessibleDescription(fixedText(Strings::AboutOkDescription));
    connect(ok, &QPushButton::clicked, this, [this] { done(IDOK); });
}
