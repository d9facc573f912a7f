#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Qt's own texts in the product's language whatever the desktop's locale: standard buttons and
// file dialogs (qtbase), the page's context menu and the engine's dialogs (qtwebengine), from
// the system's Qt translations. The default locale becomes Chinese (China) at once, which the
// browser engine takes for its own texts (form messages, its PDF viewer) when it starts later.
// The catalogues come in after the first paint of the window named by installAfterFirstPaintOf()
// (the login dialog, which draws no text of Qt's), or at once, before Qt's wording can show:
// ahead of any context menu and of any other window, and when this object goes. Make it once
// the application object exists; without the catalogues Qt's texts stay English.
class ChineseQtTexts : public QObject
{
    Q_OBJECT

public:
    ChineseQtTexts();
    ~ChineseQtTexts() override;

    // Loads the catalogues now unless they are in already. True when both were found.
    bool install();
    // Lets the catalogues wait until window (a top-level widget, shown after this) has painted.
    void installAfterFirstPaintOf(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_installed = false;
    bool m_complete = false;
    QPointer<QWidget> m_window;
};
