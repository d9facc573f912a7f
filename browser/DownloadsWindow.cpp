#include "DownloadsWindow.h"

#include "DownloadWidget.h"
#include "Strings.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

QWidget *programWindow(QWidget *widget)
{
    QWidget *window = widget->window();
    while (window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

DownloadsWindow *DownloadsWindow::of(QWidget *widget)
{
    QWidget *window = programWindow(widget);
    if (auto *existing =
            window->findChild<DownloadsWindow *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new DownloadsWindow(window);
}

DownloadsWindow::DownloadsWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_pList(new QVBoxLayout)
{
    setObjectName(QStringLiteral("downloads"));
    setWindowTitle(fixedText(Strings::DownloadsWindowTitle));
    setAccessibleName(fixedText(Strings::DownloadsWindowTitle));
    setAccessibleDescription(fixedText(Strings::AccessibleDownloadsDescription));
    resize(520, 360);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addLayout(m_pList);
    listLayout->addStretch();
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

void DownloadsWindow::add(DownloadWidget *download)
{
    if (m_pList->count()) {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        m_pList->insertWidget(0, line);
    }
    m_pList->insertWidget(0, download);
}

bool DownloadsWindow::hasRunning() const
{
    const QList<DownloadWidget *> downloads = findChildren<DownloadWidget *>();
    return std::any_of(downloads.cbegin(), downloads.cend(),
                       [](const DownloadWidget *download) { return download->isRunning(); });
}

void DownloadsWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}
