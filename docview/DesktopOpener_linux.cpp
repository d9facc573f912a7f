#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QProcess>

#include <memory>

void launchOnDesktop(const QUrl &url, std::function<void(bool opened)> done)
{
    // Qt starts xdg-open too, but reports only that it started: its exit status is what says
    // whether a program took the address (3 when there is none). No parent: a QProcess kills
    // what it runs when it is destroyed, and xdg-open may wait for the program it started,
    // which must outlive our windows.
    auto *process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments(
        { url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded) });
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    auto answer = std::make_shared<std::function<void(bool)>>(std::move(done));
    QObject::connect(process, &QProcess::finished, process,
                     [process, answer](int code, QProcess::ExitStatus status) {
                         (*answer)(status == QProcess::NormalExit && code == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, answer, url](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return;
                         // No xdg-open: Qt's own search for the desktop's tools, whose answer is
                         // whether one started.
                         (*answer)(QDesktopServices::openUrl(url));
                         process->deleteLater();
                     });
    process->start();
}
