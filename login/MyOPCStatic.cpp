#include "MyOPCStatic.h"

#include <QPainter>

MyOPCStatic::MyOPCStatic(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
    setEnabled(false);
    // Greyed as the style greys it, yet dark enough to read on the dialog's light panel: at
    // least 4.5:1 against it.
    QPalette grey = palette();
    grey.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x5a, 0x66, 0x72));
    setPalette(grey);
}

void MyOPCStatic::SetLabelText(const QString &text)
{
    // Every paint starts from the snapshot, so the repaint that follows covers the old text.
    setText(text);
}

void MyOPCStatic::paintEvent(QPaintEvent *event)
{
    if (m_bmpSnapshot.isNull())
        takeSnapshot();
    if (!m_bmpSnapshot.isNull()) {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_bmpSnapshot);
    }
    QLabel::paintEvent(event);
}

void MyOPCStatic::takeSnapshot()
{
    QWidget *parent = parentWidget();
    if (!parent || width() <= 0 || height() <= 0)
        return; // tried again at the next paint
    const qreal ratio = devicePixelRatioF();
    QPixmap snapshot(size() * ratio);
    snapshot.setDevicePixelRatio(ratio);
    snapshot.fill(Qt::transparent);
    // The parent's own painting only: without its children, this label among them.
    parent->render(&snapshot, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
    m_bmpSnapshot = snapshot;
    // From now on the label covers all of its area itself, so a text change need not have
    // the parent repainted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}
