#include "AfxMessageBox.h"

#include "OwnedMessageBox.h"
#include "Strings.h"

#include <QApplication>

void AfxMessageBox(const QString &text)
{
    OwnedMessageBox box(QMessageBox::Warning, QString::fromUtf8(Strings::ProductName), text,
                        QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
