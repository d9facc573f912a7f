#include "AfxMessageBox.h"

#include "Strings.h"

#include <QApplication>
#include <QMessageBox>

void AfxMessageBox(const QString &text)
{
    QMessageBox::warning(QApplication::activeWindow(), QString::fromUtf8(Strings::ProductName), text);
}
