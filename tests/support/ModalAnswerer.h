#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <utility>

// The dialog of type T among owner's children that is shown now (one that the code under test
// opened without waiting for it), or null.
template<class T>
T *shownDialog(const QObject *owner)
{
    for (T *dialog : owner->findChildren<T *>()) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Answers the modal dialogs of type T that the code under test brings up while the object
// lives, so that a test can run code that asks the user without blocking on the dialog's own
// event loop. Every intervalMs (0: at every turn of the event loop) it looks at the active
// modal widget; a dialog of type T goes to answer once each time it is shown, or only the
// first one.
template<class T>
class ModalAnswerer : public QObject
{
public:
    enum Times { EachShowing, FirstOnly };

    explicit ModalAnswerer(std::function<void(T *)> answer, int intervalMs = 50,
                           Times times = EachShowing)
        : m_answer(std::move(answer))
        , m_times(times)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::look);
        m_timer.start(intervalMs);
    }

private:
    void look()
    {
        if (m_answered && !m_answered->isVisible())
            m_answered = nullptr;
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || dialog == m_answered)
            return;
        m_answered = dialog;
        if (m_times == FirstOnly)
            m_timer.stop();
        m_answer(dialog);
    }

    std::function<void(T *)> m_answer;
    Times m_times;
    QPointer<T> m_answered;
    QTimer m_timer;
};
