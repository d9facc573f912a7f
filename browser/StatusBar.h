#pragma once

#include <QList>
#include <QStatusBar>
#include <QString>

class LockKeyWatcher;
class QLabel;

// The platform's status bar with panes: one pane per indicator id, pane text set by index. The
// lock-key indicator panes (ID_INDICATOR_CAPS, _NUM, _SCRL) show their text while the lock is on
// and are kept up to date; the separator pane (ID_SEPARATOR) stretches over the free width.
class StatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusBar(QWidget *parent = nullptr);

    // Replaces the panes by one per id. False when there are no ids.
    bool SetIndicators(const int *ids, int count);
    int GetCount() const;
    // -1 when no pane has the id.
    int CommandToIndex(int id) const;
    int GetItemID(int index) const;
    QString GetPaneText(int index) const;
    // False when there is no pane at index. With update set, the pane repaints now.
    virtual bool SetPaneText(int index, const QString &text, bool update = true);

private slots:
    void updateIndicators();

private:
    // SetPaneText as the base does it: the lock-key panes are kept up to date through it.
    bool setPane(int index, const QString &text, bool update);

    QList<int> m_ids;
    QList<QLabel *> m_panes;
    LockKeyWatcher *m_pLockKeys;
};
