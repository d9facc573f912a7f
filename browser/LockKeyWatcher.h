#pragma once

#include <QObject>

// The keyboard's Caps, Num and Scroll Lock as the windowing system reports them, with a signal
// whenever one of them changes. One implementation per windowing system (LockKeyWatcher_xcb.cpp);
// where the build has none for the platform the program runs on, create() gives a NoLockKeyWatcher.
class LockKeyWatcher : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        bool known = false; // false: the platform gives no lock state
        bool caps = false;
        bool num = false;
        bool scroll = false;
    };

    // The watcher for the platform the program runs on.
    static LockKeyWatcher *create(QObject *parent = nullptr);

    virtual State state() const = 0;

signals:
    void changed();

protected:
    using QObject::QObject;
};

// Knows no lock state and never changes.
class NoLockKeyWatcher final : public LockKeyWatcher
{
    Q_OBJECT

public:
    using LockKeyWatcher::LockKeyWatcher;

    State state() const override { return State(); }
};
