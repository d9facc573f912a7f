#pragma once

#include <QWidget>

class DownloadWidget;
class QVBoxLayout;

// The program window that `widget` is in: the top of its window's parents (a popup's is the
// window that opened it).
QWidget *programWindow(QWidget *widget);

// The downloads of a program window and of the popups it opened, for the whole run, newest at
// the top; one per window, its child, shown when a download starts and with Ctrl+J.
class DownloadsWindow : public QWidget
{
    Q_OBJECT

public:
    // The one of the program window that `widget` is in, made on the first call.
    static DownloadsWindow *of(QWidget *widget);

    void add(DownloadWidget *download);
    // Whether a download of the window is still receiving.
    bool hasRunning() const;

public slots:
    void showAndRaise();

private:
    explicit DownloadsWindow(QWidget *parent);

    QVBoxLayout *m_pList;
};
