#pragma once

#include <QObject>

#include <memory>

// The keyboard's Caps, Num and Scroll Lock as the windowing system reports them, with a signal
// whenever one of them changes. Where the platform gives no lock state, state().known is false.
class LockKeyWatcher : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        bool known = false;
        bool caps = false;
        bool num = false;
        bool scroll = false;
    };

    explicit LockKeyWatcher(QObject *parent = nullptr);
    ~LockKeyWatcher() override;

    State state() const;

signals:
    void changed();

private:
    class Private;
    std::unique_ptr<Private> d;
};
