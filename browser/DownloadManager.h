#pragma once

#include <QObject>

class QWebEngineDownloadRequest;
class QWidget;

// Takes the downloads of a profile: asks where to save each one (the user's download folder
// and the server's name, sanitised, proposed; an existing file is replaced only after the
// dialog asked) and shows its progress in a window of its own. PDF documents the server does
// not send as attachments never get here: the view shows them.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent);

public slots:
    void onDownloadRequested(QWebEngineDownloadRequest *download);

private:
    static QWidget *windowOf(QWebEngineDownloadRequest *download);
};
