#pragma once

#include <QPixmap>
#include <QPushButton>

// A push button drawn only by its images: the pressed image while it is held down, else the
// focus image while it has the focus, else the normal image. Each image is drawn at its own
// size from the button's top-left corner and clipped to the button. It reports the mouse
// entering and leaving it, as a hot-item change.
class BitmapButton : public QPushButton
{
    Q_OBJECT

public:
    using QPushButton::QPushButton;

    // Images by bitmap id, compiled in as ":/bitmaps/<id>". There is no disabled image.
    bool LoadBitmaps(int normalId, int pressedId, int focusId);

signals:
    void hotItemChanged(bool entering);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_pressed;
    QPixmap m_focus;
};
