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
//   portal_bench [--popups | --flood] [--rounds N] [--dwell MS] [--quorvel FOLDER] [--warm-caches]
//     --popups       instead: whether popups give their memory back. Quorvel alone, logged in to
//                    a page of the benchmark's own; each round opens 200 popups from clicks on it
//                    (one a click, as the engine lets a page open a window only from a user's
//                    gesture), in batches of 20, the most a portal window keeps open at once, and
//                    closes each batch from the page (window.close); the tree's memory before the
//                    first round, with a batch open (the highest), and 5 s and 15 s after each
//                    round. Target: 15 s after every round within 10% of before, by PSS.
//     --flood        instead: a page that calls window.open 500 times without a click, 4 s after
//                    its load; the windows that opened and the main process's memory before, at
//                    its highest in the 8 s after, and then.
//     --rounds       default 7 (--popups: 3)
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
#include "ProcessTree.h"
#include "ProcessTreeMemory.h"
#include "ReplyText.h"
#include "Statistics.h"
#include "XClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QUrlQuery>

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

// The benchmark's own pages, for the popup and flood modes: the portal page with its click areas
// (the left half opens a popup, the right half closes the ones open), the popup, the flood. The
// popups are small and in the screen's top left corner, away from where the clicks go.
const int kPopupsPerRound = 200;
const int kPopupsAtOnce = 20;
const int kFloodCalls = 500;
const char kOpenPopup[] = "window.open('/portal/home?bench=popup&n=' + n++, '',"
                          " 'width=240,height=160,left=0,top=0')";

QByteArray benchPage(const QByteArray &target)
{
    const QUrlQuery query(QString::fromLatin1(target.mid(target.indexOf('?') + 1)));
    const QString page = query.queryItemValue(QStringLiteral("bench"));
    if (page == QLatin1String("popups")) {
        return "<!doctype html><html><head><title>popups</title><style>html, body { margin: 0;"
               " height: 100%; } div { position: fixed; top: 0; bottom: 0; width: 50%; }</style>"
               "</head><body><div id=open style='left: 0; background: #cde'></div>"
               "<div id=close style='right: 0; background: #edc'></div><script>"
               "var popups = [], n = 0;"
               "document.getElementById('open').onclick = function () { var w = "
            + QByteArray(kOpenPopup)
            + "; if (w) popups.push(w); };"
              "document.getElementById('close').onclick = function () {"
              " popups.forEach(function (w) { w.close(); }); popups = []; };"
              "</script></body></html>";
    }
    if (page == QLatin1String("popup")) {
        return "<!doctype html><html><head><title>popup "
            + query.queryItemValue(QStringLiteral("n")).toLatin1()
            + "</title></head><body><p>A popup of the benchmark.</p></body></html>";
    }
    if (page == QLatin1String("flood")) {
        return "<!doctype html><html><head><title>flood</title></head><body><script>"
               "addEventListener('load', function () { setTimeout(function () {"
               " var n = 0; for (var i = 0; i < "
            + QByteArray::number(kFloodCalls) + "; ++i) " + kOpenPopup + "; new Image().src = '"
            + PortalStage::BeaconPath + "?flooded'; }, 4000); });</script></body></html>";
    }
    return QByteArray();
}

double mebibytes(long long kiB)
{
    return double(kiB) / 1024;
}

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

enum class Mode { AgainstChromium, Popups, Flood };

struct Options
{
    Mode mode = Mode::AgainstChromium;
    int rounds = 0; // 0: the mode's own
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
    bool runPopups(int rounds);
    bool runFlood();

private:
    // Starts Quorvel in the session against the stage; false when it could not be copied there.
    void launch(IsolatedSession &session, ChildProgram &quorvel);
    // The user's part at the login dialog, once it is up; false, said, when it did not come.
    bool logIn(IsolatedSession &session, ChildProgram &quorvel);
    // Waits for the beacon of the portal page; false, said, when Quorvel did not log in or paint.
    bool waitForPortal(IsolatedSession &session, std::optional<Clock::time_point> *painted);
    // Quorvel launched, logged in and its portal painted, for the memory modes.
    bool showPortal(IsolatedSession &session, ChildProgram &quorvel);
    QByteArray origin() const { return "http://127.0.0.1:" + QByteArray::number(m_stage.port()); }
    // A fresh address for every login: its ticket is good once, for a short while.
    QByteArray address() const
    {
        return m_site->homeAddress(QString::fromLatin1(kAccount),
                                   QDateTime::currentSecsSinceEpoch());
    }
    QByteArray loginReply() const
    {
        switch (m_options.mode) {
        case Mode::Popups:
            return loginResultReply(xmlEscaped(benchAddress("popups")));
        case Mode::Flood:
            return loginResultReply(xmlEscaped(benchAddress("flood")));
        case Mode::AgainstChromium:
            break;
        }
        return loginResultReply(xmlEscaped(address()));
    }
    QByteArray benchAddress(const QByteArray &page) const
    {
        return origin() + PortalSite::HomePath + "?ver=1&bench=" + page;
    }
    std::pair<int, QByteArray> page(const QByteArray &target) const
    {
        if (const QByteArray own = benchPage(target); !own.isEmpty())
            return { 200, own + kBeacon };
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

void Bench::launch(IsolatedSession &session, ChildProgram &quorvel)
{
    prepare(session);
    const QString folder = session.copyProgramFolder(QString::fromStdString(m_options.quorvel));
    m_stage.reset();
    m_watch.discard();
    const QString host = QStringLiteral("127.0.0.1:%1").arg(m_stage.port());
    start(quorvel, session, folder + QStringLiteral("/Quorvel"), {}, folder,
          QStringLiteral("quorvel.log"),
          { QStringLiteral("QUORVEL_LOGIN_HOST=") + host,
            QStringLiteral("QUORVEL_PORTAL_HOST=") + host });
}

bool Bench::logIn(IsolatedSession &session, ChildProgram &quorvel)
{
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
    return true;
}

bool Bench::waitForPortal(IsolatedSession &session, std::optional<Clock::time_point> *painted)
{
    *painted = m_stage.waitForBeacon(Clock::now() + kTimeLimit);
    const std::optional<Clock::time_point> replied = m_stage.loginReplySent();
    if (!*painted || !replied) {
        std::fprintf(stderr, "portal_bench: Quorvel %s; its output:\n%s\n",
                     replied ? "did not paint the portal page" : "did not log in",
                     session.tail(QStringLiteral("quorvel.log")).constData());
        return false;
    }
    return true;
}

bool Bench::runQuorvel(bool counted)
{
    IsolatedSession session(m_caches ? m_caches->path(QStringLiteral("cache")) : QString());
    ChildProgram quorvel;
    launch(session, quorvel);
    ProcessTreeMemory memory(pid_t(quorvel.pid()));
    std::optional<Clock::time_point> painted;
    if (!logIn(session, quorvel) || !waitForPortal(session, &painted))
        return false;
    std::this_thread::sleep_for(kSettle);
    const ProcessTreeMemory::Figures peak = memory.stop();
    quorvel.stop();
    record(m_quorvel, "Quorvel", *m_stage.loginReplySent(), m_stage.pageRequested(), *painted, peak,
           counted);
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

bool Bench::showPortal(IsolatedSession &session, ChildProgram &quorvel)
{
    launch(session, quorvel);
    std::optional<Clock::time_point> painted;
    return logIn(session, quorvel) && waitForPortal(session, &painted);
}

// The popups' rounds in one run of Quorvel: the tree's memory before, with each batch open, and
// after each round.
bool Bench::runPopups(int rounds)
{
    IsolatedSession session;
    ChildProgram quorvel;
    if (!showPortal(session, quorvel))
        return false;
    const pid_t pid = pid_t(quorvel.pid());
    const QSize screen = m_watch.screenSize();
    const auto clickAt = [&](double x, int times) {
        QString error;
        if (XClient::xdotool(
                { QStringLiteral("mousemove"), QString::number(int(screen.width() * x)),
                  QString::number(int(screen.height() * 0.6)), QStringLiteral("click"),
                  QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
                  QStringLiteral("150"), QStringLiteral("1") },
                &error))
            return true;
        std::fprintf(stderr, "portal_bench: clicking on the page failed: %s\n", qPrintable(error));
        return false;
    };
    const auto windows = [&] { return int(m_watch.viewableWindows(pid).size()); };
    struct Sample
    {
        ProcessTreeMemory::Figures tree;
        long long mainKiB = 0;
        int windows = 0;
    };
    const auto sample = [&] {
        return Sample { ProcessTreeMemory::sample(pid, true), ProcessTree::pssKiB(pid), windows() };
    };
    const auto show = [&](const char *when, const Sample &at) {
        std::printf("  %-24s %7.1f MiB PSS, %7.1f MiB own pages, main process %6.1f MiB PSS, "
                    "%2d processes, %2d windows\n",
                    when, mebibytes(at.tree.pssKiB), mebibytes(at.tree.ownKiB),
                    mebibytes(at.mainKiB), at.tree.processes, at.windows);
        std::fflush(stdout);
    };
    // Let the page and the engine settle first.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const Sample before = sample();
    show("before", before);
    std::vector<double> afterRatios;
    int beacons = m_stage.beacons();
    for (int round = 1; round <= rounds; ++round) {
        Sample open;
        for (int opened = 0; opened < kPopupsPerRound; opened += kPopupsAtOnce) {
            if (!clickAt(0.25, kPopupsAtOnce))
                return false;
            beacons += kPopupsAtOnce;
            if (!m_stage.waitForBeacons(beacons, Clock::now() + kTimeLimit)) {
                std::fprintf(stderr,
                             "portal_bench: %d of %d popups painted; Quorvel's output:\n%s\n",
                             m_stage.beacons() - (beacons - kPopupsAtOnce), kPopupsAtOnce,
                             session.tail(QStringLiteral("quorvel.log")).constData());
                return false;
            }
            const Sample now = sample();
            if (now.tree.pssKiB > open.tree.pssKiB)
                open = now;
            if (!clickAt(0.75, 1))
                return false;
            const Clock::time_point closing = Clock::now() + std::chrono::seconds(20);
            while (windows() > 1 && Clock::now() < closing)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (windows() > 1) {
                std::fprintf(stderr, "portal_bench: %d popups still open after closing\n",
                             windows() - 1);
                return false;
            }
        }
        // What the closed pages held goes in a while: the main process's heap a moment after
        // the last close, the page process's (shared with the opener, same site) as its
        // collector gets to it.
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const Sample soon = sample();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const Sample after = sample();
        std::printf("round %d, %d popups opened and closed:\n", round, kPopupsPerRound);
        show("with 20 open (highest)", open);
        show("5 s after closing", soon);
        show("15 s after closing", after);
        afterRatios.push_back(double(after.tree.pssKiB) / double(before.tree.pssKiB));
        std::printf("  after / before: %.3f by PSS, %.3f by own pages (target at most 1.10)\n",
                    afterRatios.back(), double(after.tree.ownKiB) / double(before.tree.ownKiB));
    }
    quorvel.stop();
    std::printf("highest after / before over %d rounds: %.3f by PSS (target at most 1.10)\n",
                rounds, largest(afterRatios));
    return true;
}

// A page's 500 window.open calls without a click.
bool Bench::runFlood()
{
    IsolatedSession session;
    ChildProgram quorvel;
    if (!showPortal(session, quorvel))
        return false;
    const pid_t pid = pid_t(quorvel.pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long long before = ProcessTree::pssKiB(pid);
    if (!m_stage.waitForBeacons(2, Clock::now() + kTimeLimit)) {
        std::fprintf(stderr, "portal_bench: the page's calls did not end\n");
        return false;
    }
    long long highest = 0;
    for (const Clock::time_point end = Clock::now() + std::chrono::seconds(8); Clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(100)))
        highest = std::max(highest, ProcessTree::pssKiB(pid));
    const long long after = ProcessTree::pssKiB(pid);
    const int windows = int(m_watch.viewableWindows(pid).size());
    const int popups = m_stage.beacons() - 2;
    quorvel.stop();
    std::printf("%d window.open calls without a click: %d popups painted, %d windows of Quorvel "
                "up\n  main process: %.1f MiB PSS before, %.1f at the highest after, %.1f 8 s "
                "after\n",
                kFloodCalls, popups, windows, mebibytes(before), mebibytes(highest),
                mebibytes(after));
    return true;
}

Options parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--warm-caches")) {
            options.warmCaches = true;
            continue;
        }
        if (!std::strcmp(argv[i], "--popups") || !std::strcmp(argv[i], "--flood")) {
            options.mode = argv[i][2] == 'p' ? Mode::Popups : Mode::Flood;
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
    if (options.rounds == 0)
        options.rounds = options.mode == Mode::Popups ? 3 : 7;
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
        if (options.mode == Mode::Popups) {
            std::printf("popups opened and closed: %d rounds of %d, %d at once, Quorvel from %s\n",
                        options.rounds, kPopupsPerRound, kPopupsAtOnce, options.quorvel.c_str());
            return bench.runPopups(options.rounds) ? 0 : 1;
        }
        if (options.mode == Mode::Flood)
            return bench.runFlood() ? 0 : 1;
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
