#pragma once

#include <QLabel>

class QTimer;

// A short notice over the top edge of a view, centred, as browsers give one: over the page,
// taking no input, gone by itself after a few seconds (or when shown anew, with the new text).
class PageNotice : public QLabel
{
    Q_OBJECT

public:
    explicit PageNotice(QWidget *view);

    void showText(const QString &text, int milliseconds);
    // Keeps the notice at the top centre of its view; the view calls it when it changes size.
    void place();

private:
    QTimer *m_pHide;
};
