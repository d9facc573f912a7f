#pragma once

#include "ModalAnswerer.h"

#include <QList>
#include <QMessageBox>
#include <QString>

// Answers every message box that comes up while it lives with OK, and keeps what each one
// said, so a test can run code that reports to the user without blocking on a modal box.
class MessageBoxCatcher
{
public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    const QList<Box> &boxes() const { return m_boxes; }

private:
    void keep(QMessageBox *box)
    {
        m_boxes.append({ box->windowTitle(), box->text(), box->icon() });
        box->done(QMessageBox::Ok);
    }

    QList<Box> m_boxes;
    ModalAnswerer<QMessageBox> m_answerer { [this](QMessageBox *box) { keep(box); }, 10 };
};
