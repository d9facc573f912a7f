#pragma once

#include <QWebEngineNotification>
#include <QWidget>

#include <memory>

// A page's notification, once the user allowed the page to show them: a small window in the
// bottom right corner of the screen with the notification's title and text, for ten seconds.
// Clicking it tells the page; the close button or the page's own close takes it away.
class NotificationPopup : public QWidget
{
    Q_OBJECT

public:
    static void present(std::unique_ptr<QWebEngineNotification> notification);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    explicit NotificationPopup(std::unique_ptr<QWebEngineNotification> notification);

    std::unique_ptr<QWebEngineNotification> m_pNotification;
};
