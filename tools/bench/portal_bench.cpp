// Login reply received to portal page loaded and painted, and the peak memory with the portal
// open: Quorvel against Debian's Chromium loading the same portal page from a cold start,
// headless. The benchmark plays the portal operator itself on 127.0.0.1 (PortalStage): the
// login service's reply and the demo portal's home page, into which it puts a beacon that the
// page requests after its load event, from the second animation frame on (the first frame
// with the page has been produced). Quorvel is driven as a user would: its login dialog is
// left up for a while (the user types), then the account and password are typed into it and
// Enter is pressed (xdotool). Its figure runs from the moment the login reply was handed to
// the system to the beacon; Chromium's from the fork that starts it to the beacon. Memory is
// the highest PSS sum of each program with all its processes, and the highest count of the
// tree's own resident pages (each physical page once), sampled from its start until a second
// after the beacon. The two alternate, one round after another; every run gets a
// throwaway session (home, XDG folders, a private bus, a fresh Chromium profile).
// Prints every run, the medians and the ratios; the targets are at most 1.0 (time) and 1.2
// (memory, by PSS).
//
// Usage (on an X server, e.g. tests/support/x-server.sh):
//   portal_bench [--rounds N] [--dwell MS] [--quorvel FOLDER] [--warm-caches]
//     --rounds       default 7
//     --dwell        how long the login dialog stays up before typing starts; default 2000
//     --quorvel      the program folder to run Quorvel from (default: this build's bin/)
//     --warm-caches  Quorvel's caches (the graphics stack's compiled shaders) are kept from one
//                    of its runs to the next, as for a user's later logins; the first round fills
//                    them. By default every run starts without any, as Chromium does.

#include "AccountBook.h"
#include "ChildProgram.h"
#include "DialogUnits.h"
#include "IsolatedSession.h"
#include "PortalAddress.h"
#include "PortalSite.h"
#include "PortalStage.h"
#include "ProcessTreeMemory.h"
#include "ReplyText.h"
#include "Statistics.h"
#include "XClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const QString kChromium = QStringLiteral("/usr/lib/chromium/chromium");
const char kAccount[] = "demo";
const char kPassword[] = "bench-password";
// The account and password fields of the login dialog's template, in dialog units.
const QRect kAccountField = dialogUnitsToPixels(38, 124, 90, 15);
const QRect kPasswordField = dialogUnitsToPixels(168, 124, 89, 15);
const auto kSettle = std::chrono::seconds(1); // the portal stays open this long after its paint
const auto kTimeLimit = std::chrono::seconds(60);

// After the page's load event, from the second animation frame on.
const QByteArray kBeacon =
    "<script>addEventListener('load', function () { requestAnimationFrame(function () {"
    " requestAnimationFrame(function () { new Image().src = '"
    + QByteArray(PortalStage::BeaconPath) + "?' + Date.now(); }); }); });</script>";

double milliseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

QByteArray xmlEscaped(const QByteArray &text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

// A session of its own for one run, with its private bus.
void prepare(IsolatedSession &session)
{
    QString error;
    if (!session.isValid() || !session.startBus(&error))
        throw std::runtime_error("no session of its own: " + error.toStdString());
}

// Starts a program of the run in the session; the benchmark cannot go on without it.
void start(ChildProgram &child, const IsolatedSession &session, const QString &program,
           const QStringList &arguments, const QString &workingDirectory, const QString &logName,
           const QStringList &extraEnvironment = {})
{
    QString error;
    if (!session.start(child, program, arguments, workingDirectory, logName, &error,
                       extraEnvironment))
        throw std::runtime_error(error.toStdString());
}

struct Figures
{
    std::vector<double> total, toPage, pageToPaint, peakMiB, ownMiB;
};

struct Options
{
    int rounds = 7;
    int dwellMs = 2000;
    std::string quorvel = QUORVEL_PROGRAM_DIR;
    bool warmCaches = false;
};

class Bench
{
public:
    explicit Bench(const Options &options)
        : m_options(options)
        , m_stage([this] { return loginReply(); },
                  [this](const QByteArray &target) { return page(target); })
    {
        QString error;
        if (!m_accounts.load(QStringLiteral(QUORVEL_DEMO_ACCOUNTS), &error))
            throw std::runtime_error("the demo portal's accounts: " + error.toStdString());
        m_site = std::make_unique<PortalSite>(m_accounts, origin());
        if (m_options.warmCaches)
            m_caches = std::make_unique<IsolatedSession>();
        if (!m_watch.isConnected() || !m_watch.watch())
            throw std::runtime_error("no X display with the Damage extension: run under Xvfb "
                                     "(tests/support/x-server.sh)");
    }

    bool runQuorvel(bool counted);
    bool runChromium(bool counted);
    void report() const;

private:
    QByteArray origin() const { return "http://127.0.0.1:" + QByteArray::number(m_stage.port()); }
    // A fresh address for every login: its ticket is good once, for a short while.
    QByteArray address() const
    {
        return m_site->homeAddress(QString::fromLatin1(kAccount),
                                   QDateTime::currentSecsSinceEpoch());
    }
    QByteArray loginReply() const { return loginResultReply(xmlEscaped(address())); }
    std::pair<int, QByteArray> page(const QByteArray &target) const
    {
        PortalSite::Page page =
            m_site->page({ "GET", target, {}, {} }, QDateTime::currentSecsSinceEpoch());
        const qsizetype body = page.body.lastIndexOf("</body>");
        return { page.status, body < 0 ? page.body + kBeacon : page.body.insert(body, kBeacon) };
    }
    // The address as Quorvel opens it: its version rewritten to the client's.
    QByteArray openedAddress() const
    {
        char buffer[PortalAddress::kPortalUrlSize] = {};
        std::snprintf(buffer, sizeof buffer, "%s", address().constData());
        PortalAddress::setClientVersion(buffer);
        return buffer;
    }
    void record(Figures &figures, const char *name, Clock::time_point from,
                const std::optional<Clock::time_point> &page, Clock::time_point painted,
                const ProcessTreeMemory::Figures &memory, bool counted);

    Options m_options;
    AccountBook m_accounts;
    PortalStage m_stage;
    std::unique_ptr<PortalSite> m_site;
    XClient m_watch;
    std::unique_ptr<IsolatedSession> m_caches; // holds Quorvel's caches across its runs
    Figures m_quorvel, m_chromium;
};

void Bench::record(Figures &figures, const char *name, Clock::time_point from,
                   const std::optional<Clock::time_point> &page, Clock::time_point painted,
                   const ProcessTreeMemory::Figures &memory, bool counted)
{
    const double total = milliseconds(painted - from);
    const double toPage = page ? milliseconds(*page - from) : 0;
    const double peakMiB = double(memory.pssKiB) / 1024;
    const double ownMiB = double(memory.ownKiB) / 1024;
    std::printf(
        "  %-9s %7.1f ms to the paint (%6.1f to the page request, %6.1f from it)  peak %6.1f MiB PSS, %6.1f MiB own pages, in %d processes%s\n",
        name, total, toPage, total - toPage, peakMiB, ownMiB, memory.processes,
        counted ? "" : "  [warm-up, not counted]");
    std::fflush(stdout);
    if (!counted)
        return;
    figures.total.push_back(total);
    figures.toPage.push_back(toPage);
    figures.pageToPaint.push_back(total - toPage);
    figures.peakMiB.push_back(peakMiB);
    figures.ownMiB.push_back(ownMiB);
}

bool Bench::runQuorvel(bool counted)
{
    IsolatedSession session(m_caches ? m_caches->path(QStringLiteral("cache")) : QString());
    prepare(session);
    const QString folder = session.copyProgramFolder(QString::fromStdString(m_options.quorvel));
    m_stage.reset();
    m_watch.discard();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_stage.port());
    ChildProgram quorvel;
    start(quorvel, session, folder + QStringLiteral("/Quorvel"), {}, folder,
          QStringLiteral("quorvel.log"),
          { QStringLiteral("QUORVEL_LOGIN_HOST=") + host,
            QStringLiteral("QUORVEL_PORTAL_HOST=") + host });
    ProcessTreeMemory memory(pid_t(quorvel.pid()));
    const std::optional<XClient::Shown> dialog =
        m_watch.waitForPaintedTopLevel(quorvel.started() + kTimeLimit);
    if (!dialog) {
        std::fprintf(stderr, "portal_bench: Quorvel showed no login dialog; its output:\n%s\n",
                     session.tail(QStringLiteral("quorvel.log")).constData());
        return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(m_options.dwellMs));

    // The user's part: the account, the password, Enter. (One xdotool run each: "type" takes
    // every argument after it as text.)
    const QString window = QString::number(dialog->window);
    auto typeInto = [&](const QRect &field, const char *text) {
        return QStringList { QStringLiteral("mousemove"),
                             QStringLiteral("--window"),
                             window,
                             QStringLiteral("--sync"),
                             QString::number(field.center().x()),
                             QString::number(field.center().y()),
                             QStringLiteral("click"),
                             QStringLiteral("1"),
                             QStringLiteral("type"),
                             QString::fromLatin1(text) };
    };
    for (const QStringList &action :
         { typeInto(kAccountField, kAccount), typeInto(kPasswordField, kPassword),
           QStringList { QStringLiteral("key"), QStringLiteral("Return") } }) {
        QString error;
        if (!XClient::xdotool(action, &error)) {
            std::fprintf(stderr, "portal_bench: typing into the login dialog failed: %s\n",
                         qPrintable(error));
            return false;
        }
    }

    const std::optional<Clock::time_point> painted =
        m_stage.waitForBeacon(Clock::now() + kTimeLimit);
    const std::optional<Clock::time_point> replied = m_stage.loginReplySent();
    if (!painted || !replied) {
        std::fprintf(stderr, "portal_bench: Quorvel %s; its output:\n%s\n",
                     replied ? "did not paint the portal page" : "did not log in",
                     session.tail(QStringLiteral("quorvel.log")).constData());
        return false;
    }
    std::this_thread::sleep_for(kSettle);
    const ProcessTreeMemory::Figures peak = memory.stop();
    quorvel.stop();
    record(m_quorvel, "Quorvel", *replied, m_stage.pageRequested(), *painted, peak, counted);
    return true;
}

bool Bench::runChromium(bool counted)
{
    IsolatedSession session;
    prepare(session);
    QStringList arguments { QStringLiteral("--headless"),
                            QStringLiteral("--disable-gpu"),
                            QStringLiteral("--no-first-run"),
                            QStringLiteral("--disable-background-networking"),
                            QStringLiteral("--disable-component-update"),
                            QStringLiteral("--disable-sync"),
                            QStringLiteral("--user-data-dir=")
                                + session.path(QStringLiteral("chromium")) };
    // The page gets as much room as in Quorvel's maximised window.
    const QSize screen = m_watch.screenSize();
    arguments.append(
        QStringLiteral("--window-size=%1,%2").arg(screen.width()).arg(screen.height()));
    // Its sandbox cannot run for the superuser.
    if (::geteuid() == 0)
        arguments.append(QStringLiteral("--no-sandbox"));
    arguments.append(QString::fromUtf8(openedAddress()));
    m_stage.reset();
    ChildProgram chromium;
    start(chromium, session, kChromium, arguments, session.path(QStringLiteral("home")),
          QStringLiteral("chromium.log"));
    ProcessTreeMemory memory(pid_t(chromium.pid()));
    const std::optional<Clock::time_point> painted =
        m_stage.waitForBeacon(chromium.started() + kTimeLimit);
    if (!painted) {
        std::fprintf(stderr,
                     "portal_bench: Chromium did not paint the portal page; its output:\n%s\n",
                     session.tail(QStringLiteral("chromium.log")).constData());
        return false;
    }
    std::this_thread::sleep_for(kSettle);
    const ProcessTreeMemory::Figures peak = memory.stop();
    chromium.stop();
    record(m_chromium, "Chromium", chromium.started(), m_stage.pageRequested(), *painted, peak,
           counted);
    return true;
}

void Bench::report() const
{
    const double quorvel = median(m_quorvel.total), chromium = median(m_chromium.total);
    const double quorvelPeak = median(m_quorvel.peakMiB), chromiumPeak = median(m_chromium.peakMiB);
    std::printf(
        "medians (smallest-largest), Quorvel from the login reply, Chromium from its start:\n");
    for (const auto &[name, figures] :
         { std::pair { "Quorvel ", &m_quorvel }, std::pair { "Chromium", &m_chromium } }) {
        std::printf("  %s %7.1f ms (%.1f-%.1f) to the paint (%6.1f to the page request, %6.1f "
                    "from it)  peak %6.1f MiB PSS (%.1f-%.1f), %6.1f MiB own pages (%.1f-%.1f)\n",
                    name, median(figures->total), smallest(figures->total), largest(figures->total),
                    median(figures->toPage), median(figures->pageToPaint), median(figures->peakMiB),
                    smallest(figures->peakMiB), largest(figures->peakMiB), median(figures->ownMiB),
                    smallest(figures->ownMiB), largest(figures->ownMiB));
    }
    std::printf("ratio, login reply to portal painted: %.2f (target at most 1.00)\n",
                quorvel / chromium);
    std::printf("ratio, peak memory with the portal:   %.2f by PSS (target at most 1.20), %.2f by "
                "own pages\n",
                quorvelPeak / chromiumPeak, median(m_quorvel.ownMiB) / median(m_chromium.ownMiB));
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--warm-caches")) {
            options.warmCaches = true;
            continue;
        }
        if (i + 1 == argc)
            throw std::runtime_error(std::string("option without a value: ") + argv[i]);
        if (!std::strcmp(argv[i], "--rounds"))
            options.rounds = std::max(2, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--dwell"))
            options.dwellMs = std::max(0, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--quorvel"))
            options.quorvel = argv[++i];
        else
            throw std::runtime_error(std::string("unknown option ") + argv[i]);
    }
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    // The programs measured show on $DISPLAY, whatever platform the caller forces.
    qunsetenv("QT_QPA_PLATFORM");
    QCoreApplication application(argc, argv);
    try {
        const Options options = parse(argc, argv);
        Bench bench(options);
        std::printf(
            "login reply to portal painted, and peak memory: %d rounds (the first not counted), "
            "login dialog up %d ms before typing, Quorvel from %s, its caches %s\n",
            options.rounds, options.dwellMs, options.quorvel.c_str(),
            options.warmCaches ? "kept between runs" : "fresh every run");
        for (int round = 0; round < options.rounds; ++round) {
            const bool quorvelFirst = round % 2 == 0;
            const bool counted = round > 0;
            if (!(quorvelFirst ? bench.runQuorvel(counted) : bench.runChromium(counted))
                || !(quorvelFirst ? bench.runChromium(counted) : bench.runQuorvel(counted)))
                return 1;
        }
        bench.report();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "portal_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
