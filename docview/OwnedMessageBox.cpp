#include "OwnedMessageBox.h"

#include <QScreen>

OwnedMessageBox::OwnedMessageBox(Icon icon, const QString &title, const QString &text,
                                 StandardButtons buttons, QWidget *owner)
    : QMessageBox(icon, title, text, buttons, owner)
{
}

QRect OwnedMessageBox::placedOver(const QSize &box, const QRect &owner, const QRect &available)
{
    QRect placed(QPoint(), box);
    placed.moveCenter(owner.center());
    placed.moveRight(qMin(placed.right(), available.right()));
    placed.moveBottom(qMin(placed.bottom(), available.bottom()));
    placed.moveLeft(qMax(placed.left(), available.left()));
    placed.moveTop(qMax(placed.top(), available.top()));
    return placed;
}

void OwnedMessageBox::showEvent(QShowEvent *event)
{
    QMessageBox::showEvent(event); // settles the box's size
    const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    const QScreen *screen = owner->screen();
    move(placedOver(frameGeometry().size(), owner->frameGeometry(),
                    screen ? screen->availableGeometry() : QRect(owner->frameGeometry()))
             .topLeft());
}
