#include "DownloadWidget.h"

#include "DownloadFileName.h"
#include "Strings.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>

DownloadWidget::DownloadWidget(QWebEngineDownloadRequest *download, QWidget *parent)
    : QWidget(parent, Qt::Dialog)
    , m_pDownload(download)
    , m_stStatus(new QLabel(this))
    , m_wndProgress(new QProgressBar(this))
    , m_btnCancel(new QPushButton(fixedText(Strings::DownloadCancelButton), this))
    , m_btnOpen(new QPushButton(fixedText(Strings::DownloadOpenButton), this))
    , m_btnShowInFolder(new QPushButton(fixedText(Strings::DownloadShowInFolderButton), this))
    , m_btnClose(new QPushButton(fixedText(Strings::CloseButton), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(fixedText(Strings::DownloadWindowTitle).arg(download->downloadFileName()));
    setMinimumWidth(420);
    m_stStatus->setWordWrap(true);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    m_btnOpen->setObjectName(QStringLiteral("open"));
    m_btnShowInFolder->setObjectName(QStringLiteral("showInFolder"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *button : { m_btnOpen, m_btnShowInFolder, m_btnCancel, m_btnClose })
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(filePath(), this));
    layout->addWidget(m_wndProgress);
    layout->addWidget(m_stStatus);
    layout->addLayout(buttons);

    connect(m_btnOpen, &QPushButton::clicked, this, &DownloadWidget::openFile);
    connect(m_btnShowInFolder, &QPushButton::clicked, this, &DownloadWidget::showInFolder);
    connect(m_btnClose, &QPushButton::clicked, this, &QWidget::close);
    watch();
}

void DownloadWidget::follow(QWebEngineDownloadRequest *download)
{
    disconnect(m_pDownload, nullptr, this, nullptr);
    disconnect(m_btnCancel, nullptr, m_pDownload, nullptr);
    m_pDownload = download;
    watch();
}

void DownloadWidget::watch()
{
    // The engine deletes the request with its profile; the window need not outlive it.
    connect(m_pDownload, &QObject::destroyed, this, &QWidget::close);
    connect(m_pDownload, &QWebEngineDownloadRequest::receivedBytesChanged, this,
            &DownloadWidget::updateProgress);
    connect(m_pDownload, &QWebEngineDownloadRequest::totalBytesChanged, this,
            &DownloadWidget::updateProgress);
    connect(m_pDownload, &QWebEngineDownloadRequest::stateChanged, this,
            &DownloadWidget::onStateChanged);
    connect(m_btnCancel, &QPushButton::clicked, m_pDownload, &QWebEngineDownloadRequest::cancel);
    updateProgress();
    onStateChanged();
}

void DownloadWidget::updateProgress()
{
    const QLocale locale;
    const qint64 received = m_pDownload->receivedBytes();
    const qint64 total = m_pDownload->totalBytes();
    if (total > 0) {
        const int percent = int(received * 100 / total);
        m_wndProgress->setRange(0, 100);
        m_wndProgress->setValue(percent);
        m_stStatus->setText(fixedText(Strings::DownloadProgressKnown)
                                .arg(locale.toString(received), locale.toString(total))
                                .arg(percent));
    } else {
        m_wndProgress->setRange(0, 0);
        m_stStatus->setText(
            fixedText(Strings::DownloadProgressUnknown).arg(locale.toString(received)));
    }
}

void DownloadWidget::onStateChanged()
{
    const QWebEngineDownloadRequest::DownloadState state = m_pDownload->state();
    const bool running = state == QWebEngineDownloadRequest::DownloadRequested
        || state == QWebEngineDownloadRequest::DownloadInProgress;
    const bool completed = state == QWebEngineDownloadRequest::DownloadCompleted;
    m_btnCancel->setVisible(running);
    m_btnOpen->setVisible(completed);
    m_btnShowInFolder->setVisible(completed);
    m_btnClose->setVisible(!running);
    switch (state) {
    case QWebEngineDownloadRequest::DownloadCompleted:
        m_wndProgress->setRange(0, 100);
        m_wndProgress->setValue(100);
        m_stStatus->setText(
            fixedText(Strings::DownloadDone).arg(QDir::toNativeSeparators(filePath())));
        break;
    case QWebEngineDownloadRequest::DownloadCancelled:
        m_stStatus->setText(fixedText(Strings::DownloadCancelled));
        break;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        // The engine keeps an interrupted download's bytes for a resumption this window does
        // not offer.
        QFile::remove(partialDownloadPath(filePath()));
        m_stStatus->setText(
            fixedText(Strings::DownloadFailed).arg(m_pDownload->interruptReasonString()));
        break;
    default:
        break;
    }
}

void DownloadWidget::openFile()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(filePath()));
}

void DownloadWidget::showInFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_pDownload->downloadDirectory()));
}

QString DownloadWidget::filePath() const
{
    return QDir(m_pDownload->downloadDirectory()).filePath(m_pDownload->downloadFileName());
}
