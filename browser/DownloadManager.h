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
// dialog asked) and shows its progress in the downloads window of the program window it came
// from (the window that opened a popup, not the popup: a page often closes its popup as soon as
// the download has started, and the download's line must stay). PDF documents the server does
// not send as attachments never get here: the view shows them. The engine hands each new attempt
// at a download over as a new request of the same download (its own retries when the
// connection broke, up to five, with the bytes it has kept; the user's 重试): that one goes on
// where the user chose, in the line already shown, without asking again.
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
