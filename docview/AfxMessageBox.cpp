#include "AfxMessageBox.h"

#include "OwnedMessageBox.h"
#include "Strings.h"

#include <QApplication>

void AfxMessageBox(const QString &text)
{
    OwnedMessageBox box(QMessageBox::Warning, fixedText(Strings::ProductName), text,
                        QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}
