#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class DownloadWidget;
class QWebEngineDownloadRequest;
class QWidget;

// Takes the downloads of a profile: asks where to save each one (the user's download folder
// and the server's name, sanitised, proposed; an existing file is replaced only after the
// dialog asked) and shows its progress in a window of its own. PDF documents the server does
// not send as attachments never get here: the view shows them. The engine retries a download
// whose connection broke by itself, each attempt a new request of the same download: that one
// goes on where the user chose, in the window already shown, without asking again.
class DownloadManager : public QObject
{
    Q_OBJECT

public:
    explicit DownloadManager(QObject *parent);

public slots:
    void onDownloadRequested(QWebEngineDownloadRequest *download);

private:
    static QWidget *windowOf(QWebEngineDownloadRequest *download);
    // The file the user chose for the download; empty when the dialog was cancelled.
    static QString askTarget(QWebEngineDownloadRequest *download);

    // By the engine's id of the download: where it goes, and the window that shows it.
    QHash<quint32, QString> m_targets;
    QHash<quint32, QPointer<DownloadWidget>> m_widgets;
};
