#include "DownloadWidget.h"

#include "ByteSize.h"
#include "DesktopOpener.h"
#include "DownloadFileName.h"
#include "Strings.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>

#include <algorithm>
#include <iterator>

namespace {

struct ReasonText
{
    QWebEngineDownloadRequest::DownloadInterruptReason reason;
    const char *text;
};

// The engine's reasons for a failed download, as the user reads them.
const ReasonText kReasons[] = {
    { QWebEngineDownloadRequest::FileFailed, Strings::DownloadFileFailed },
    { QWebEngineDownloadRequest::FileAccessDenied, Strings::DownloadFileAccessDenied },
    { QWebEngineDownloadRequest::FileNoSpace, Strings::DownloadFileNoSpace },
    { QWebEngineDownloadRequest::FileNameTooLong, Strings::DownloadFileNameTooLong },
    { QWebEngineDownloadRequest::FileTooLarge, Strings::DownloadFileTooLarge },
    { QWebEngineDownloadRequest::FileVirusInfected, Strings::DownloadFileVirusInfected },
    { QWebEngineDownloadRequest::FileTransientError, Strings::DownloadFileTransientError },
    { QWebEngineDownloadRequest::FileBlocked, Strings::DownloadFileBlocked },
    { QWebEngineDownloadRequest::FileSecurityCheckFailed,
      Strings::DownloadFileSecurityCheckFailed },
    { QWebEngineDownloadRequest::FileTooShort, Strings::DownloadFileTooShort },
    { QWebEngineDownloadRequest::FileHashMismatch, Strings::DownloadFileHashMismatch },
    { QWebEngineDownloadRequest::NetworkFailed, Strings::DownloadNetworkFailed },
    { QWebEngineDownloadRequest::NetworkTimeout, Strings::DownloadNetworkTimeout },
    { QWebEngineDownloadRequest::NetworkDisconnected, Strings::DownloadNetworkDisconnected },
    { QWebEngineDownloadRequest::NetworkServerDown, Strings::DownloadNetworkServerDown },
    { QWebEngineDownloadRequest::NetworkInvalidRequest, Strings::DownloadNetworkInvalidRequest },
    { QWebEngineDownloadRequest::ServerFailed, Strings::DownloadServerFailed },
    { QWebEngineDownloadRequest::ServerBadContent, Strings::DownloadServerBadContent },
    { QWebEngineDownloadRequest::ServerUnauthorized, Strings::DownloadServerUnauthorized },
    { QWebEngineDownloadRequest::ServerCertProblem, Strings::DownloadServerCertProblem },
    { QWebEngineDownloadRequest::ServerForbidden, Strings::DownloadServerForbidden },
    { QWebEngineDownloadRequest::ServerUnreachable, Strings::DownloadServerUnreachable },
    // The engine's reasons that Qt names no value for (its text for them is wrong).
    { QWebEngineDownloadRequest::DownloadInterruptReason(31), Strings::DownloadServerNoRange },
    { QWebEngineDownloadRequest::DownloadInterruptReason(38),
      Strings::DownloadServerContentLengthMismatch },
    { QWebEngineDownloadRequest::DownloadInterruptReason(39),
      Strings::DownloadServerCrossOriginRedirect },
    { QWebEngineDownloadRequest::UserCanceled, Strings::DownloadCancelled },
    { QWebEngineDownloadRequest::DownloadInterruptReason(41), Strings::DownloadCancelled },
    { QWebEngineDownloadRequest::DownloadInterruptReason(50), Strings::DownloadCrash },
};

} // namespace

DownloadWidget::DownloadWidget(QWebEngineDownloadRequest *download, QWidget *parent)
    : QWidget(parent)
    , m_pDownload(download)
    , m_stName(new QLabel(this))
    , m_stStatus(new QLabel(this))
    , m_wndProgress(new QProgressBar(this))
    , m_btnCancel(new QPushButton(fixedText(Strings::DownloadCancelButton), this))
    , m_btnRetry(new QPushButton(fixedText(Strings::DownloadRetryButton), this))
    , m_btnOpen(new QPushButton(fixedText(Strings::DownloadOpenButton), this))
    , m_btnShowInFolder(new QPushButton(fixedText(Strings::DownloadShowInFolderButton), this))
{
    m_strPath = filePath();
    m_stName->setObjectName(QStringLiteral("name"));
    m_stStatus->setObjectName(QStringLiteral("status"));
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    m_btnRetry->setObjectName(QStringLiteral("retry"));
    m_btnOpen->setObjectName(QStringLiteral("open"));
    m_btnShowInFolder->setObjectName(QStringLiteral("showInFolder"));
    // The name takes the width the window gives, never more: a long one is elided, not wrapped.
    m_stName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_stName->setMinimumWidth(120);
    m_stName->setToolTip(QDir::toNativeSeparators(m_strPath));
    m_stName->installEventFilter(this);
    QFont bold = m_stName->font();
    bold.setBold(true);
    m_stName->setFont(bold);
    m_wndProgress->setTextVisible(false);
    m_wndProgress->setAccessibleName(fixedText(Strings::AccessibleDownloadProgress));
    m_stStatus->setAccessibleName(fixedText(Strings::AccessibleDownloadStatus));

    auto *status = new QHBoxLayout;
    status->addWidget(m_stStatus, 1);
    for (QPushButton *button : { m_btnRetry, m_btnOpen, m_btnShowInFolder, m_btnCancel })
        status->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_stName);
    layout->addWidget(m_wndProgress);
    layout->addLayout(status);

    connect(m_btnRetry, &QPushButton::clicked, this, &DownloadWidget::retry);
    connect(m_btnOpen, &QPushButton::clicked, this, &DownloadWidget::openFile);
    connect(m_btnShowInFolder, &QPushButton::clicked, this, &DownloadWidget::showInFolder);
    elideName();
    watch();
}

DownloadWidget::~DownloadWidget()
{
    // A failed download's bytes were kept for a retry that can no longer come.
    if (m_bFailed)
        QFile::remove(partialDownloadPath(m_strPath));
}

void DownloadWidget::follow(QWebEngineDownloadRequest *download)
{
    disconnect(m_pDownload, nullptr, this, nullptr);
    disconnect(m_btnCancel, nullptr, m_pDownload, nullptr);
    m_pDownload = download;
    watch();
}

bool DownloadWidget::isRunning() const
{
    return m_bRunning;
}

void DownloadWidget::watch()
{
    // The engine deletes the request with its profile; the line goes with it.
    connect(m_pDownload, &QObject::destroyed, this, [this] {
        m_pDownload = nullptr;
        deleteLater();
    });
    connect(m_pDownload, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            &DownloadWidget::updateProgress);
    connect(m_pDownload, &QWebEngineDownloadRequest::totalBytesChanged, this,
            &DownloadWidget::updateProgress);
    connect(m_pDownload, &QWebEngineDownloadRequest::stateChanged, this,
            &DownloadWidget::onStateChanged);
    connect(m_btnCancel, &QPushButton::clicked, m_pDownload, &QWebEngineDownloadRequest::cancel);
    onStateChanged();
}

void DownloadWidget::updateProgress()
{
    // Only a running download's line tells its progress; an ended one keeps what it says.
    if (!m_bRunning)
        return;
    const QLocale locale;
    const qint64 received = m_pDownload->receivedBytes();
    const qint64 total = m_pDownload->totalBytes();
    if (total > 0) {
        const int percent = int(received * 100 / total);
        m_wndProgress->setRange(0, 100);
        m_wndProgress->setValue(percent);
        m_stStatus->setText(fixedText(Strings::DownloadProgressKnown)
                                .arg(byteSizeText(received), byteSizeText(total))
                                .arg(percent));
        m_stStatus->setToolTip(fixedText(Strings::DownloadBytesKnown)
                                   .arg(locale.toString(received), locale.toString(total)));
    } else {
        m_wndProgress->setRange(0, 0);
        m_stStatus->setText(
            fixedText(Strings::DownloadProgressUnknown).arg(byteSizeText(received)));
        m_stStatus->setToolTip(
            fixedText(Strings::DownloadBytesUnknown).arg(locale.toString(received)));
    }
}

void DownloadWidget::onStateChanged()
{
    const QWebEngineDownloadRequest::DownloadState state = m_pDownload->state();
    const bool running = state == QWebEngineDownloadRequest::DownloadRequested
        || state == QWebEngineDownloadRequest::DownloadInProgress;
    const bool completed = state == QWebEngineDownloadRequest::DownloadCompleted;
    m_btnCancel->setVisible(running);
    m_btnRetry->setVisible(state == QWebEngineDownloadRequest::DownloadInterrupted);
    m_btnOpen->setVisible(completed);
    m_btnShowInFolder->setVisible(completed);
    m_wndProgress->setVisible(running);
    const bool wasRunning = m_bRunning;
    m_bRunning = running;
    m_bFailed = state == QWebEngineDownloadRequest::DownloadInterrupted;
    const QLocale locale;
    switch (state) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        m_stStatus->setText(
            fixedText(Strings::DownloadDone).arg(byteSizeText(m_pDownload->receivedBytes())));
        m_stStatus->setToolTip(fixedText(Strings::DownloadBytesUnknown)
                                   .arg(locale.toString(m_pDownload->receivedBytes())));
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        m_stStatus->setText(fixedText(Strings::DownloadCancelled));
        m_stStatus->setToolTip(QString());
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        m_stStatus->setText(fixedText(Strings::DownloadFailed).arg(failureReason()));
        m_stStatus->setToolTip(QString());
        break;
    default:
        updateProgress();
        break;
    }
    if (wasRunning != m_bRunning)
        emit runningChanged();
}

void DownloadWidget::retry()
{
    // The engine goes on from the bytes it kept where the server allows, else starts again; it
    // hands the attempt over as a new request of the same download, which the manager gives
    // to this line without asking again.
    m_pDownload->resume();
}

void DownloadWidget::openFile()
{
    openOnDesktop(QUrl::fromLocalFile(m_strPath), window());
}

void DownloadWidget::showInFolder()
{
    openOnDesktop(QUrl::fromLocalFile(QFileInfo(m_strPath).absolutePath()), window());
}

bool DownloadWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_stName && event->type() == QEvent::Resize)
        elideName();
    return QWidget::eventFilter(watched, event);
}

void DownloadWidget::elideName()
{
    const QString name = QFileInfo(m_strPath).fileName();
    m_stName->setText(m_stName->fontMetrics().elidedText(name, Qt::ElideMiddle, m_stName->width()));
    m_stName->setAccessibleName(name);
    m_stName->setAccessibleDescription(QDir::toNativeSeparators(m_strPath));
}

QString DownloadWidget::filePath() const
{
    return QDir(m_pDownload->downloadDirectory()).filePath(m_pDownload->downloadFileName());
}

QString DownloadWidget::failureReason() const
{
    const auto found = std::find_if(std::cbegin(kReasons), std::cend(kReasons),
                                    [reason = m_pDownload->interruptReason()](const ReasonText &r) {
                                        return r.reason == reason;
                                    });
    if (found != std::cend(kReasons))
        return fixedText(found->text);
    return fixedText(Strings::DownloadFailedUnknown).arg(int(m_pDownload->interruptReason()));
}
