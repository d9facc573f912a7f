#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QWebEngineDownloadRequest;

// One download's line in the downloads window: the file's name (elided in the middle, the whole
// path in its tooltip), progress in KB / MB / GB and percent (the exact bytes in the tooltip),
// and cancel while it runs; then "open" and "show in folder", "已取消", or "下载失败" with the
// engine's reason and a retry that goes on where the engine can, into the same file. A
// cancelled download leaves no partial file behind; a failed one keeps its bytes for the retry
// while its line exists.
class DownloadWidget : public QWidget
{
    Q_OBJECT

public:
    DownloadWidget(QWebEngineDownloadRequest *download, QWidget *parent);
    ~DownloadWidget() override;

    // The engine's next attempt at the same download, which the line shows from now on.
    void follow(QWebEngineDownloadRequest *download);
    bool isRunning() const;

signals:
    void runningChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void updateProgress();
    void onStateChanged();
    void retry();
    void openFile();
    void showInFolder();

private:
    void watch();
    void elideName();
    QString filePath() const;
    QString failureReason() const;

    QWebEngineDownloadRequest *m_pDownload;
    QString m_strPath;
    bool m_bRunning = false;
    bool m_bFailed = false; // its bytes are kept for a retry
    QLabel *m_stName;
    QLabel *m_stStatus;
    QProgressBar *m_wndProgress;
    QPushButton *m_btnCancel;
    QPushButton *m_btnRetry;
    QPushButton *m_btnOpen;
    QPushButton *m_btnShowInFolder;
};
