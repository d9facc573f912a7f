#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

// A page's alert, confirm or prompt, in Chinese and titled by the page's origin alone (never
// its path or query, which may carry a ticket). It may offer to stop the page's further
// dialogs. It blocks nothing but its page, which waits for the answer: the window under it
// keeps its close button, and closing the window closes the dialog first (run() says so, and
// the window's close comes again once the page has its answer).
class ScriptDialog : public QDialog
{
    Q_OBJECT

public:
    enum Kind { Alert, Confirm, Prompt };

    ScriptDialog(Kind kind, const QString &origin, const QString &text, const QString &defaultValue,
                 bool offerBlocking, QWidget *window);

    // Shows the dialog and waits for it; true when accepted. The window's close while it is up
    // rejects it and is asked again afterwards.
    bool run();
    QString value() const;
    bool blockingChosen() const;
    // The window was closed while the dialog was up.
    bool windowClosing() const { return m_bWindowClosing; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_editValue = nullptr;
    QCheckBox *m_checkBlock = nullptr;
    bool m_bWindowClosing = false;
};
