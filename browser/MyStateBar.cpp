#include "MyStateBar.h"

#include "ResourceIds.h"
#include "Strings.h"

namespace {
const QString kProductName = fixedText(Strings::ProductName);
}

MyStateBar::MyStateBar(QWidget *parent)
    : StatusBar(parent)
{
    // The bar's window text is QStatusBar's message; it is never left standing, so the
    // message is never painted over the panes.
    connect(this, &QStatusBar::messageChanged, this, &MyStateBar::OnSetText);
}

bool MyStateBar::SetPaneText(int index, const QString &, bool)
{
    return StatusBar::SetPaneText(index, kProductName, true);
}

void MyStateBar::SetWindowText(const QString &)
{
    showMessage(kProductName);
}

int MyStateBar::OnSetText(const QString &text)
{
    if (!currentMessage().isEmpty())
        clearMessage();
    const int index = CommandToIndex(ID_SEPARATOR);
    if (index < 0)
        return -1;
    return SetPaneText(index, text, true) ? 0 : -1;
}
