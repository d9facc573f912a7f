#include "PageNotice.h"

#include <QTimer>

PageNotice::PageNotice(QWidget *view)
    : QLabel(view)
    , m_pHide(new QTimer(this))
{
    setObjectName(QStringLiteral("pageNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel { background: rgba(32, 33, 36, 230); color: white;"
                                 " border-radius: 6px; padding: 10px 18px; font-size: 15px; }"));
    m_pHide->setSingleShot(true);
    connect(m_pHide, &QTimer::timeout, this, &QWidget::hide);
    hide();
}

void PageNotice::showText(const QString &text, int milliseconds)
{
    setText(text);
    adjustSize();
    place();
    show();
    raise();
    m_pHide->start(milliseconds);
}

void PageNotice::place()
{
    const QWidget *view = parentWidget();
    move(qMax(0, (view->width() - width()) / 2), 16);
}
