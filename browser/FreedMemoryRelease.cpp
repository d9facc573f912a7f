#include "FreedMemoryRelease.h"

#include "FreedHeap.h"

FreedMemoryRelease::FreedMemoryRelease(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, [] { returnFreedHeap(); });
}

void FreedMemoryRelease::onPageClosed()
{
    m_timer.start();
}
