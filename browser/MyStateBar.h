#pragma once

#include "StatusBar.h"

// The main frame's status bar: its first pane always reads the product name. Every message text
// the frame gives the bar (its window text: idle prompt, status tips, the page's hovered links)
// arrives in OnSetText and is replaced by the product name; the lock-key panes work as usual.
class MyStateBar : public StatusBar
{
    Q_OBJECT

public:
    explicit MyStateBar(QWidget *parent = nullptr);

    // Ignore the text and the flag: pane index gets the product name.
    bool SetPaneText(int index, const QString &text, bool update = true) override;
    // Ignores the text: the bar's window text becomes the product name (and so reaches OnSetText).
    virtual void SetWindowText(const QString &text);

protected:
    // The bar's window text changed: 0 when the separator pane took it, -1 otherwise.
    int OnSetText(const QString &text);
};
