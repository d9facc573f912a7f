#pragma once

#include <QMessageBox>
#include <QRect>
#include <QSize>

// A message box that appears over the window it belongs to. Qt centres a dialog over its
// parent from where the parent's native window last said it was; under a reparenting window
// manager (Openbox) that can still be the corner the frame was made in, and the box would land
// at the top left of the screen. The widget's own geometry is right by the time the box shows,
// so the box is placed from that once its size is known.
class OwnedMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    OwnedMessageBox(Icon icon, const QString &title, const QString &text, StandardButtons buttons,
                    QWidget *owner);

    // The box's frame centred over the owner's, moved back inside the screen's available area
    // where it would stick out.
    static QRect placedOver(const QSize &box, const QRect &owner, const QRect &available);

protected:
    void showEvent(QShowEvent *event) override;
};
