#include "LockKeyWatcher.h"

// Built without a windowing system that reports the lock keys.
LockKeyWatcher *LockKeyWatcher::create(QObject *parent)
{
    return new NoLockKeyWatcher(parent);
}
