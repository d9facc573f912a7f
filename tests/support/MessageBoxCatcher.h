#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers every message box that comes up while it lives, and keeps what each one said, so a
// test can run code that reports to the user without blocking on a modal box.
class MessageBoxCatcher : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxCatcher::answer);
        m_timer.start(10);
    }

    const QList<Box> &boxes() const { return m_boxes; }

private:
    void answer()
    {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                m_boxes.append({ box->windowTitle(), box->text(), box->icon() });
                box->done(QMessageBox::Ok);
            }
        }
    }

    QTimer m_timer;
    QList<Box> m_boxes;
};
