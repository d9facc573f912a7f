#include "AfxMessageBox.h"

#include <QApplication>
#include <QMessageBox>

void AfxMessageBox(const QString &text)
{
    QMessageBox::warning(QApplication::activeWindow(), QGuiApplication::applicationDisplayName(), text);
}
