#pragma once

#include <QObject>
#include <QTimer>

// A closed window's page frees hundreds of kilobytes to megabytes in the main process (the
// engine's browser side of it), in pieces spread over the heap, which the C library keeps for
// later: after 200 popups the process held several hundred MiB it no longer used. Once a page
// has gone, and the engine has had a moment to free what it held, this hands the heap's free
// memory back to the system; pages that close together are handled at once.
class FreedMemoryRelease : public QObject
{
    Q_OBJECT

public:
    explicit FreedMemoryRelease(QObject *parent);

    static constexpr int kDelayMs = 2000;

public slots:
    void onPageClosed();

private:
    QTimer m_timer;
};
