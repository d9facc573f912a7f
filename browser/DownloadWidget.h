#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineDownloadRequest;

// One download's window: the file's name, progress in bytes and percent, and cancel while it
// runs; then "open" and "show in folder", or why it failed. A failed or cancelled download
// leaves no partial file behind.
class DownloadWidget : public QWidget
{
    Q_OBJECT

public:
    DownloadWidget(QWebEngineDownloadRequest *download, QWidget *parent);

    // The engine's next attempt at the same download, which the window shows from now on.
    void follow(QWebEngineDownloadRequest *download);

private slots:
    void updateProgress();
    void onStateChanged();
    void openFile();
    void showInFolder();

private:
    void watch();
    QString filePath() const;

    QWebEngineDownloadRequest *m_pDownload;
    QLabel *m_stStatus;
    QProgressBar *m_wndProgress;
    QPushButton *m_btnCancel;
    QPushButton *m_btnOpen;
    QPushButton *m_btnShowInFolder;
    QPushButton *m_btnClose;
};
