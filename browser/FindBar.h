#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;
class QWebEngineFindTextResult;
class QWebEnginePage;

// Find in page, over the top right corner of a view: typing searches as it goes, Enter finds
// the next match, Shift+Enter the previous one, Escape closes the bar and clears the marks.
class FindBar : public QFrame
{
    Q_OBJECT

public:
    FindBar(QWebEnginePage *page, QWidget *parent);

    void open();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void findNext();
    void findPrevious();
    void closeBar();
    void showResult(const QWebEngineFindTextResult &result);

private:
    QWebEnginePage *m_pPage;
    QLineEdit *m_editText;
    QLabel *m_stMatches;
};
