#include "DemoPortal.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

namespace {

constexpr char LoginPath[] = "/Services/CheckUserLogin.asmx";
constexpr char HomePath[] = "/portal/home";

} // namespace

bool DemoPortal::start(const QString &program, int timeoutMs, QString *error,
                       const QStringList &arguments)
{
    m_program.process().setProcessChannelMode(QProcess::MergedChannels);
    if (!m_program.start(program,
                         QStringList { QStringLiteral("--port"), QStringLiteral("0") } + arguments,
                         error, timeoutMs))
        return false;
    // It names its port once it accepts connections.
    static const QRegularExpression listening(
        QStringLiteral("^listening on (https?)://127\\.0\\.0\\.1:(\\d+)$"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression authority(QStringLiteral("^certificate authority (.+)$"),
                                              QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QString printed = QString::fromUtf8(output());
        const QRegularExpressionMatch match = listening.match(printed);
        if (match.hasMatch()) {
            m_tls = match.captured(1) == QLatin1String("https");
            m_port = match.captured(2).toInt();
            m_caFile = authority.match(printed).captured(1);
            return true;
        }
        if (m_program.process().state() == QProcess::NotRunning)
            break;
        m_program.process().waitForReadyRead(100);
    }
    *error = QStringLiteral("the demo portal did not say it listens; it printed:\n")
        + QString::fromUtf8(output());
    return false;
}

bool DemoPortal::stop(int timeoutMs, QString *error)
{
    if (m_port == 0)
        return true; // it never came up, as start() said
    if (m_program.process().state() != QProcess::NotRunning) {
        m_program.process().terminate();
        if (!m_program.process().waitForFinished(timeoutMs)) {
            *error = QStringLiteral("the demo portal did not end on SIGTERM");
            return false;
        }
    }
    read();
    if (m_program.crashed() || m_program.exitCode() != 0) {
        *error = QStringLiteral("the demo portal ended with %1 (%2); it printed:\n%3")
                     .arg(m_program.exitCode())
                     .arg(m_program.crashed() ? QLatin1String("crash") : QLatin1String("exit"))
                     .arg(QString::fromUtf8(m_program.output()));
        return false;
    }
    return true;
}

QByteArray DemoPortal::hostSetting() const
{
    return (m_tls ? "https://127.0.0.1:" : "127.0.0.1:") + QByteArray::number(m_port);
}

void DemoPortal::read()
{
    const QByteArray printed = m_program.output();
    while (m_parsed < printed.size()) {
        const qsizetype end = printed.indexOf('\n', m_parsed);
        if (end < 0)
            break;
        const QByteArray line = printed.mid(m_parsed, end - m_parsed).trimmed();
        m_parsed = end + 1;
        const QList<QByteArray> fields = line.split(' ');
        bool isStatus = false;
        if (fields.size() < 4)
            continue;
        Request request;
        request.method = fields[1];
        request.target = fields[2];
        request.status = fields[3].toInt(&isStatus);
        if (!isStatus)
            continue;
        request.detail = fields.mid(4).join(' ');
        m_requests.append(request);
    }
}

QByteArray DemoPortal::output()
{
    read();
    return m_program.output();
}

QList<DemoPortal::Request> DemoPortal::requests(qsizetype from)
{
    read();
    return m_requests.mid(from);
}

QList<DemoPortal::Request> DemoPortal::logins(qsizetype from)
{
    QList<Request> found;
    for (const Request &request : requests(from)) {
        if (request.method == "POST" && request.target == LoginPath)
            found.append(request);
    }
    return found;
}

QList<DemoPortal::Request> DemoPortal::portalPages(qsizetype from)
{
    QList<Request> found;
    for (const Request &request : requests(from)) {
        if (request.method == "GET"
            && (request.target == HomePath
                || request.target.startsWith(QByteArray(HomePath + QByteArray("?")))))
            found.append(request);
    }
    return found;
}
