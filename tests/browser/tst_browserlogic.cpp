#include "ByteSize.h"
#include "DownloadFileName.h"
#include "FuzzSeeds.h"
#include "CaFileTrust.h"
#include "CertificateAuthority.h"
#include "ErrorPagePath.h"
#include "ExternalScheme.h"
#include "FrameRect.h"
#include "HistoryRecovery.h"
#include "LoadableAddress.h"
#include "NavigationError.h"
#include "SiteOrigin.h"
#include "ZoomSteps.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <string>

using Status = QWebEngineLoadingInfo::LoadStatus;
using Domain = QWebEngineLoadingInfo::ErrorDomain;
Q_DECLARE_METATYPE(NavigationErrorAction)

class tst_BrowserLogic : public QObject
{
    Q_OBJECT

private slots:
    void loadableAddress_data();
    void loadableAddress();
    void popupRect_data();
    void popupRect();
    void frameRect_data();
    void frameRect();
    void fullPath_data();
    void fullPath();
    void fullPathBufferLimit_data();
    void fullPathBufferLimit();
    void navigationError_data();
    void navigationError();
    void downloadName_data();
    void downloadName();
    void byteSize_data();
    void byteSize();
    void engineScheme_data();
    void engineScheme();
    void siteOrigin_data();
    void siteOrigin();
    void zoomSteps_data();
    void zoomSteps();
    void lastGoodHistoryEntry_data();
    void lastGoodHistoryEntry();
    void caFileTrust_data();
    void caFileTrust();

private:
    QTemporaryDir m_dir;
};

void tst_BrowserLogic::popupRect_data()
{
    QTest::addColumn<QRect>("asked");
    QTest::addColumn<QRect>("fitted");
    // On a 1366x768 screen whose panel takes the bottom 40 pixels.
    QTest::newRow("fits") << QRect(100, 50, 680, 600) << QRect(100, 50, 680, 600);
    QTest::newRow("too tall: shrunk, kept on")
        << QRect(343, 4, 686, 790) << QRect(343, 0, 686, 728);
    QTest::newRow("past the bottom: moved up")
        << QRect(343, 20, 680, 720) << QRect(343, 8, 680, 720);
    QTest::newRow("past the right and left of it")
        << QRect(-50, 100, 1500, 300) << QRect(0, 100, 1366, 300);
    QTest::newRow("past the right: moved left")
        << QRect(1000, 100, 500, 300) << QRect(866, 100, 500, 300);
}

void tst_BrowserLogic::popupRect()
{
    QFETCH(QRect, asked);
    QFETCH(QRect, fitted);
    QCOMPARE(fittedPopupRect(asked, QRect(0, 0, 1366, 728)), fitted);
}

void tst_BrowserLogic::frameRect_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("1366x705") << QSize(1366, 705) << QRect(183, 52, 1000, 600);
    QTest::newRow("1003x603") << QSize(1003, 603) << QRect(1, 1, 1000, 600);
    QTest::newRow("800x560") << QSize(800, 560) << QRect(0, 0, 800, 560);
    QTest::newRow("1000x600") << QSize(1000, 600) << QRect(0, 0, 1000, 600);
    QTest::newRow("1001x601") << QSize(1001, 601) << QRect(0, 0, 1000, 600);
    QTest::newRow("wide, low") << QSize(1920, 500) << QRect(460, 0, 1000, 500);
}

void tst_BrowserLogic::frameRect()
{
    QFETCH(QSize, available);
    QFETCH(QRect, expected);
    QCOMPARE(centredFrameRect(available), expected);
}

void tst_BrowserLogic::fullPath_data()
{
    QTest::addColumn<QByteArray>("currentDir");
    QTest::addColumn<QByteArray>("relative");
    QTest::addColumn<QByteArray>("expected"); // empty: no path
    QTest::newRow("plain") << QByteArray("/home/user") << QByteArray("./error")
                           << QByteArray("/home/user/error");
    QTest::newRow("trailing slash")
        << QByteArray("/home/user/") << QByteArray("./error") << QByteArray("/home/user/error");
    QTest::newRow("root") << QByteArray("/") << QByteArray("./error") << QByteArray("/error");
    QTest::newRow("dot segments in dir")
        << QByteArray("/a/./b/../c") << QByteArray("./error") << QByteArray("/a/c/error");
    QTest::newRow("parent above root")
        << QByteArray("/") << QByteArray("../../error") << QByteArray("/error");
    QTest::newRow("doubled slashes")
        << QByteArray("//a//b") << QByteArray(".//error") << QByteArray("/a/b/error");
    QTest::newRow("absolute relative")
        << QByteArray("/ignored") << QByteArray("/srv/error") << QByteArray("/srv/error");
    QTest::newRow("non-ASCII dir")
        << QByteArray("/home/用户") << QByteArray("./error") << QByteArray("/home/用户/error");
    QTest::newRow("no current dir") << QByteArray() << QByteArray("./error") << QByteArray();
    QTest::newRow("relative current dir")
        << QByteArray("home") << QByteArray("./error") << QByteArray();
    QTest::newRow("empty relative") << QByteArray("/home") << QByteArray() << QByteArray();
}

void tst_BrowserLogic::fullPath()
{
    QFETCH(QByteArray, currentDir);
    QFETCH(QByteArray, relative);
    QFETCH(QByteArray, expected);
    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    const bool ok = composeFullPath(currentDir.isNull() ? nullptr : currentDir.constData(),
                                    relative.constData(), buffer, sizeof buffer);
    QCOMPARE(ok, !expected.isEmpty());
    QCOMPARE(QByteArray(buffer), expected);
}

// The whole 256-byte buffer is used: a path of 255 bytes fits with its terminating zero, one
// more does not; a path of 128 or more, which a 128-character limit would refuse, fits.
void tst_BrowserLogic::fullPathBufferLimit_data()
{
    QTest::addColumn<int>("pathLength");
    QTest::addColumn<bool>("fits");
    QTest::newRow("127") << 127 << true;
    QTest::newRow("128") << 128 << true;
    QTest::newRow("200") << 200 << true;
    QTest::newRow("255") << 255 << true;
    QTest::newRow("256") << 256 << false;
    QTest::newRow("400") << 400 << false;
}

void tst_BrowserLogic::fullPathBufferLimit()
{
    QFETCH(int, pathLength);
    QFETCH(bool, fits);
    const std::string dir =
        "/" + std::string(pathLength - int(sizeof "/" - 1) - int(sizeof "/error" - 1), 'd');
    const std::string expected = dir + "/error";
    QCOMPARE(int(expected.size()), pathLength);

    char buffer[256];
    std::memset(buffer, 'x', sizeof buffer);
    QCOMPARE(composeFullPath(dir.c_str(), "./error", buffer, sizeof buffer), fits);
    QCOMPARE(QByteArray(buffer), fits ? QByteArray(expected.c_str()) : QByteArray());
}

void tst_BrowserLogic::navigationError_data()
{
    const QUrl errorPage = QUrl::fromLocalFile(QStringLiteral("/work/error"));
    const QUrl portal(QStringLiteral("http://portal.example/home"));

    QTest::addColumn<int>("status");
    QTest::addColumn<int>("domain");
    QTest::addColumn<int>("code");
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QUrl>("errorPage");
    QTest::addColumn<NavigationErrorAction>("expected");

    const auto failed = int(Status::LoadFailedStatus);
    const auto http = int(Domain::HttpStatusCodeDomain);
    QTest::newRow("started") << int(Status::LoadStartedStatus) << int(Domain::NoErrorDomain) << 0
                             << portal << errorPage << NavigationErrorAction::None;
    QTest::newRow("succeeded") << int(Status::LoadSucceededStatus) << http << 200 << portal
                               << errorPage << NavigationErrorAction::None;
    QTest::newRow("stopped (204, user stop)")
        << int(Status::LoadStoppedStatus) << int(Domain::InternalErrorDomain) << -3 << portal
        << errorPage << NavigationErrorAction::None;
    for (int code = 200; code <= 206; ++code)
        QTest::addRow("failed with %d", code)
            << failed << http << code << portal << errorPage << NavigationErrorAction::None;
    for (int code : { 199, 207, 301, 404, 500, 503 })
        QTest::addRow("failed with %d", code) << failed << http << code << portal << errorPage
                                              << NavigationErrorAction::ShowErrorPage;
    QTest::newRow("refused") << failed << int(Domain::ConnectionErrorDomain) << -102 << portal
                             << errorPage << NavigationErrorAction::ShowErrorPage;
    QTest::newRow("no such host") << failed << int(Domain::DnsErrorDomain) << -105 << portal
                                  << errorPage << NavigationErrorAction::ShowErrorPage;
    // A network error's code is the engine's own and never counts as an HTTP success.
    QTest::newRow("engine code 204") << failed << int(Domain::InternalErrorDomain) << 204 << portal
                                     << errorPage << NavigationErrorAction::ShowErrorPage;
    QTest::newRow("no error page") << failed << http << 404 << portal << QUrl()
                                   << NavigationErrorAction::ReportMissingErrorPage;
    QTest::newRow("no error page, success status")
        << failed << http << 204 << portal << QUrl() << NavigationErrorAction::None;
    QTest::newRow("error page itself fails")
        << failed << int(Domain::InternalErrorDomain) << -6 << errorPage << errorPage
        << NavigationErrorAction::None;
    QTest::newRow("error page with fragment fails")
        << failed << int(Domain::InternalErrorDomain) << -6
        << QUrl(errorPage.toString() + QStringLiteral("#top")) << errorPage
        << NavigationErrorAction::None;
    QTest::newRow("other local file fails") << failed << int(Domain::InternalErrorDomain) << -6
                                            << QUrl::fromLocalFile(QStringLiteral("/work/errors"))
                                            << errorPage << NavigationErrorAction::ShowErrorPage;
}

void tst_BrowserLogic::navigationError()
{
    QFETCH(int, status);
    QFETCH(int, domain);
    QFETCH(int, code);
    QFETCH(QUrl, url);
    QFETCH(QUrl, errorPage);
    QFETCH(NavigationErrorAction, expected);
    QCOMPARE(navigationErrorAction(Status(status), Domain(domain), code, url, errorPage), expected);
}

// The name a server suggests cannot leave the download folder, hide the file or carry
// characters a terminal or a file manager would act on.
void tst_BrowserLogic::downloadName_data()
{
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("invoice 2026-12.pdf")
                           << QStringLiteral("invoice 2026-12.pdf");
    QTest::newRow("Chinese") << QStringLiteral("发票.pdf") << QStringLiteral("发票.pdf");
    QTest::newRow("parent path") << QStringLiteral("../../.bashrc")
                                 << QStringLiteral("_.._.bashrc");
    QTest::newRow("absolute path")
        << QStringLiteral("/etc/passwd") << QStringLiteral("_etc_passwd");
    QTest::newRow("backslashes") << QStringLiteral("..\\a\\b.txt") << QStringLiteral("_a_b.txt");
    QTest::newRow("hidden") << QStringLiteral(". .profile") << QStringLiteral("profile");
    QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x07"
                                                          "d\u202e.txt")
                                        << QStringLiteral("a_b_c_d_.txt");
    QTest::newRow("dots inside stay")
        << QStringLiteral("report.v2.tar.gz") << QStringLiteral("report.v2.tar.gz");
    QTest::newRow("blanks around") << QStringLiteral("  x.pdf  ") << QStringLiteral("x.pdf");
    QTest::newRow("empty") << QString() << QStringLiteral("fallback");
    QTest::newRow("only dots") << QStringLiteral("...") << QStringLiteral("fallback");
    // The engine's ".download" beside it must fit in 255 bytes too: 246 for the name.
    const QString a(300, QLatin1Char('a'));
    QTest::newRow("fits exactly") << a.left(246) << a.left(246);
    QTest::newRow("long, extension kept")
        << a + QStringLiteral(".pdf") << a.left(242) + QStringLiteral(".pdf");
    QTest::newRow("long Chinese, by bytes") << QString(100, QChar(0x53d1)) + QStringLiteral(".pdf")
                                            << QString(80, QChar(0x53d1)) + QStringLiteral(".pdf");
    QString faces;
    for (int i = 0; i < 70; ++i)
        faces += QStringLiteral("\U0001F600");
    QTest::newRow("long, never inside a character")
        << faces + QStringLiteral(".txt") << faces.left(120) + QStringLiteral(".txt");
    // A lone high half before a pair: one byte ("?"), then four.
    QString halves;
    for (int i = 0; i < 60; ++i)
        halves += QStringView(u"\xd83d\xd83d\xde00").toString();
    QTest::newRow("long, lone halves by their UTF-8 form") << halves << halves.left(148);
    QTest::newRow("long extension is cut as the name")
        << QStringLiteral("x.") + a << QStringLiteral("x.") + a.left(244);
}

void tst_BrowserLogic::downloadName()
{
    QFETCH(QString, suggested);
    QFETCH(QString, expected);
    keepFuzzSeed("download-name", '\0' + suggested.toUtf8());
    QCOMPARE(sanitizedDownloadName(suggested, QStringLiteral("fallback")), expected);
}

void tst_BrowserLogic::byteSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("nothing") << qint64(0) << QStringLiteral("0 B");
    QTest::newRow("below a KB") << qint64(1023) << QStringLiteral("1023 B");
    QTest::newRow("a KB") << qint64(1024) << QStringLiteral("1.0 KB");
    QTest::newRow("rounded to the next unit") << qint64(1048575) << QStringLiteral("1.0 MB");
    QTest::newRow("5.6 MB") << qint64(5872025) << QStringLiteral("5.6 MB");
    QTest::newRow("60 MB") << qint64(62914560) << QStringLiteral("60.0 MB");
    QTest::newRow("2 GB") << qint64(2147483648) << QStringLiteral("2.0 GB");
    QTest::newRow("GB is the largest")
        << qint64(5) * 1024 * 1024 * 1024 * 1024 << QStringLiteral("5120.0 GB");
}

void tst_BrowserLogic::byteSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(byteSizeText(bytes), expected);
}

void tst_BrowserLogic::engineScheme_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("engine");
    QTest::newRow("http") << QUrl(QStringLiteral("http://127.0.0.1/")) << true;
    QTest::newRow("HTTPS upper case") << QUrl(QStringLiteral("HTTPS://example.test/")) << true;
    QTest::newRow("file") << QUrl(QStringLiteral("file:///tmp/error")) << true;
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/html,x")) << true;
    QTest::newRow("about") << QUrl(QStringLiteral("about:blank")) << true;
    QTest::newRow("blob") << QUrl(QStringLiteral("blob:http://a/1")) << true;
    QTest::newRow("mailto") << QUrl(QStringLiteral("mailto:help@example.test")) << false;
    QTest::newRow("tel") << QUrl(QStringLiteral("tel:+861012345678")) << false;
    QTest::newRow("ssh") << QUrl(QStringLiteral("ssh://host")) << false;
    QTest::newRow("help") << QUrl(QStringLiteral("help:contents")) << false;
}

void tst_BrowserLogic::engineScheme()
{
    QFETCH(QUrl, url);
    QFETCH(bool, engine);
    QCOMPARE(isEngineScheme(url), engine);
}

void tst_BrowserLogic::siteOrigin_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("origin");
    QTest::newRow("path, query and user gone")
        << QUrl(QStringLiteral("https://user:secret@portal.test/p/a?ticket=1#x"))
        << QStringLiteral("https://portal.test");
    QTest::newRow("the scheme's own port left out")
        << QUrl(QStringLiteral("https://portal.test:443/"))
        << QStringLiteral("https://portal.test");
    QTest::newRow("another port kept") << QUrl(QStringLiteral("http://127.0.0.1:8080/x"))
                                       << QStringLiteral("http://127.0.0.1:8080");
    QTest::newRow("http's port on https kept") << QUrl(QStringLiteral("https://portal.test:80/"))
                                               << QStringLiteral("https://portal.test:80");
    QTest::newRow("IPv6") << QUrl(QStringLiteral("https://[::1]:8443/"))
                          << QStringLiteral("https://[::1]:8443");
}

void tst_BrowserLogic::siteOrigin()
{
    QFETCH(QUrl, url);
    QFETCH(QString, origin);
    QCOMPARE(::siteOrigin(url), origin);
}

void tst_BrowserLogic::zoomSteps_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("100 %") << 1.0 << 1.1 << 0.9;
    QTest::newRow("read back slightly off") << 1.0999 << 1.25 << 1.0;
    QTest::newRow("between steps") << 1.3 << 1.5 << 1.25;
    QTest::newRow("top end") << 5.0 << 5.0 << 4.0;
    QTest::newRow("bottom end") << 0.25 << 0.33 << 0.25;
}

void tst_BrowserLogic::zoomSteps()
{
    QFETCH(double, current);
    QFETCH(double, in);
    QFETCH(double, out);
    QCOMPARE(zoomIn(current), in);
    QCOMPARE(zoomOut(current), out);
}

void tst_BrowserLogic::lastGoodHistoryEntry_data()
{
    const QUrl error = QUrl::fromLocalFile(QStringLiteral("/run/error"));
    const QUrl good(QStringLiteral("http://p/home"));
    const QUrl other(QStringLiteral("http://p/other"));
    const QUrl failed(QStringLiteral("http://p/broken"));
    QTest::addColumn<QList<QUrl>>("entries");
    QTest::addColumn<int>("current");
    QTest::addColumn<QSet<QUrl>>("failedUrls");
    QTest::addColumn<int>("expected");
    QTest::newRow("good, failed, error")
        << QList<QUrl> { good, failed, error } << 2 << QSet<QUrl> { failed } << 0;
    QTest::newRow("two failures in a row")
        << QList<QUrl> { good, other, failed, error, failed, error } << 5 << QSet<QUrl> { failed }
        << 1;
    QTest::newRow("error page with a query")
        << QList<QUrl> { good, failed, QUrl(error.toString() + QStringLiteral("?x")) } << 2
        << QSet<QUrl> { failed } << 0;
    QTest::newRow("fragment of a failed address")
        << QList<QUrl> { good, QUrl(QStringLiteral("http://p/broken#a")), error } << 2
        << QSet<QUrl> { failed } << 0;
    QTest::newRow("forward entries are not looked at")
        << QList<QUrl> { failed, error, good } << 1 << QSet<QUrl> { failed } << -1;
    QTest::newRow("nothing good before")
        << QList<QUrl> { failed, error } << 1 << QSet<QUrl> { failed } << -1;
}

void tst_BrowserLogic::lastGoodHistoryEntry()
{
    QFETCH(QList<QUrl>, entries);
    QFETCH(int, current);
    QFETCH(QSet<QUrl>, failedUrls);
    QFETCH(int, expected);
    QCOMPARE(lastGoodHistoryIndex(entries, current,
                                  QUrl::fromLocalFile(QStringLiteral("/run/error")), failedUrls),
             expected);
}

namespace {

QList<QSslCertificate> chainOf(const CertificateAuthority::Issued &issued)
{
    return QSslCertificate::fromData(issued.certificate);
}

QString written(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return file.fileName();
}

// A certificate for 127.0.0.1 made by the openssl program: an RSA key of keyBits, signed with
// digest by the authority in caCert / caKey (files in dir), or by itself without one. Empty
// when openssl fails.
QByteArray opensslCertificate(const QTemporaryDir &dir, const QString &stem, int keyBits,
                              const char *digest, const QString &caCert = QString(),
                              const QString &caKey = QString())
{
    const auto run = [](const QStringList &arguments) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit
            && openssl.exitCode() == 0;
    };
    const QString key = dir.filePath(stem + QStringLiteral(".key"));
    const QString request = dir.filePath(stem + QStringLiteral(".csr"));
    const QString certificate = dir.filePath(stem + QStringLiteral(".pem"));
    const QString extensions = written(dir, stem + QStringLiteral(".ext"),
                                       caCert.isEmpty() ? "basicConstraints=critical,CA:true\n"
                                                          "keyUsage=keyCertSign,cRLSign\n"
                                                        : "subjectAltName=IP:127.0.0.1\n");
    static int serial = 0;
    QStringList sign { QStringLiteral("x509"),
                       QStringLiteral("-req"),
                       QStringLiteral("-in"),
                       request,
                       QLatin1String("-") + QLatin1String(digest),
                       QStringLiteral("-days"),
                       QStringLiteral("2"),
                       QStringLiteral("-extfile"),
                       extensions,
                       QStringLiteral("-out"),
                       certificate };
    if (caCert.isEmpty())
        sign << QStringLiteral("-key") << key;
    else
        sign << QStringLiteral("-CA") << caCert << QStringLiteral("-CAkey") << caKey
             << QStringLiteral("-set_serial") << QString::number(++serial);
    const bool made =
        run({ QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-newkey"),
              QStringLiteral("rsa:%1").arg(keyBits), QStringLiteral("-nodes"),
              QStringLiteral("-keyout"), key, QStringLiteral("-subj"),
              QStringLiteral("/CN=") + stem, QStringLiteral("-out"), request })
        && run(sign);
    QFile file(certificate);
    return made && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void tst_BrowserLogic::caFileTrust_data()
{
    QTest::addColumn<QList<QSslCertificate>>("chain");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<bool>("trusted");

    const CertificateAuthority authority = CertificateAuthority::create("Quorvel tests CA");
    const CertificateAuthority other = CertificateAuthority::create("Someone else");
    const QString caFile = written(m_dir, QStringLiteral("ca.pem"), authority.certificatePem());
    // A file of several authorities, ours not the first.
    const QString bundle = written(m_dir, QStringLiteral("bundle.pem"),
                                   other.certificatePem() + authority.certificatePem());
    const QString notPem = written(m_dir, QStringLiteral("not.pem"), "not a certificate\n");
    const QList<QSslCertificate> good =
        chainOf(authority.issue("127.0.0.1", { "IP:127.0.0.1", "DNS:portal.test" }, -3600, 86400));
    const QList<QSslCertificate> withIssuer =
        good + QSslCertificate::fromData(authority.certificatePem());

    QTest::newRow("address of a certificate of the file's authority")
        << good << "127.0.0.1" << caFile << true;
    QTest::newRow("name of a certificate of the file's authority")
        << good << "portal.test" << caFile << true;
    QTest::newRow("the authority among others in the file")
        << good << "127.0.0.1" << bundle << true;
    QTest::newRow("chain with its issuer sent along")
        << withIssuer << "127.0.0.1" << caFile << true;
    QTest::newRow("host not in the certificate") << good << "elsewhere.test" << caFile << false;
    QTest::newRow("address not in the certificate") << good << "127.0.0.2" << caFile << false;
    QTest::newRow("another authority's certificate")
        << chainOf(other.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400)) << "127.0.0.1"
        << caFile << false;
    QTest::newRow("another authority's, its issuer sent along")
        << chainOf(other.issue("127.0.0.1", { "IP:127.0.0.1" }, -3600, 86400))
            + QSslCertificate::fromData(other.certificatePem())
        << "127.0.0.1" << caFile << false;
    QTest::newRow("self-signed") << chainOf(
        CertificateAuthority::selfSigned("127.0.0.1", { "IP:127.0.0.1" }))
                                 << "127.0.0.1" << caFile << false;
    QTest::newRow("expired") << chainOf(
        authority.issue("127.0.0.1", { "IP:127.0.0.1" }, -7200, -60))
                             << "127.0.0.1" << caFile << false;
    QTest::newRow("not yet valid")
        << chainOf(authority.issue("127.0.0.1", { "IP:127.0.0.1" }, 3600, 7200)) << "127.0.0.1"
        << caFile << false;
    QTest::newRow("no CA file set") << good << "127.0.0.1" << QString() << false;
    QTest::newRow("CA file missing")
        << good << "127.0.0.1" << m_dir.filePath(QStringLiteral("missing.pem")) << false;
    QTest::newRow("CA file not PEM") << good << "127.0.0.1" << notPem << false;
    QTest::newRow("empty chain") << QList<QSslCertificate>() << "127.0.0.1" << caFile << false;
    QTest::newRow("no host") << good << QString() << caFile << false;

    // Held to the login's security level: no RSA key under 2048 bits, no SHA-1 signature,
    // anywhere in the chain.
    const auto rsa = [this](const QString &stem, int bits, const char *digest,
                            const QString &authority) {
        return QSslCertificate::fromData(opensslCertificate(
            m_dir, stem, bits, digest, m_dir.filePath(authority + QStringLiteral(".pem")),
            m_dir.filePath(authority + QStringLiteral(".key"))));
    };
    const QString rsaAuthority =
        written(m_dir, QStringLiteral("rsa-ca.pem"),
                opensslCertificate(m_dir, QStringLiteral("rsa-ca"), 2048, "sha256"));
    const QString weakAuthority =
        written(m_dir, QStringLiteral("weak-ca.pem"),
                opensslCertificate(m_dir, QStringLiteral("weak-ca"), 1024, "sha256"));
    QTest::newRow("RSA-2048, SHA-256")
        << rsa(QStringLiteral("rsa2048"), 2048, "sha256", QStringLiteral("rsa-ca")) << "127.0.0.1"
        << rsaAuthority << true;
    QTest::newRow("RSA-1024 key") << rsa(QStringLiteral("rsa1024"), 1024, "sha256",
                                         QStringLiteral("rsa-ca"))
                                  << "127.0.0.1" << rsaAuthority << false;
    QTest::newRow("SHA-1 signature")
        << rsa(QStringLiteral("sha1"), 2048, "sha1", QStringLiteral("rsa-ca")) << "127.0.0.1"
        << rsaAuthority << false;
    QTest::newRow("authority's RSA-1024 key")
        << rsa(QStringLiteral("under-weak"), 2048, "sha256", QStringLiteral("weak-ca"))
        << "127.0.0.1" << weakAuthority << false;
}

void tst_BrowserLogic::caFileTrust()
{
    QFETCH(QList<QSslCertificate>, chain);
    QFETCH(QString, host);
    QFETCH(QString, caFile);
    QFETCH(bool, trusted);
    QCOMPARE(chainsToCaFile(chain, host, caFile), trusted);
}

void tst_BrowserLogic::loadableAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loadable");
    for (const char *address :
         { "http://portal.example.com/home?ver=430", "https://127.0.0.1:8443/",
           "http://[::1]:8080/", "http://localhost/", "http://example.com./", "http://127.1/",
           "http://0x7f.0.0.1/", "http://0177.0.0.1/", "http://2130706433/", "http://1.2.3.4./",
           "http://a1.b2/", "http://x.1a/", "file:///opt/quorvel/error" })
        QTest::newRow(address) << QString::fromLatin1(address) << true;
    for (const char *address :
         { "http://127.0.0.1:99999/", "http://portal .test/", "http://portal\r\n.test/",
           "http://[::1/", "http://:8080/portal/home", "https:///portal/home", "http://300.1.1.1/",
           "http://1.2.3.4.5/", "http://1.2.3.256/", "http://1.16777216/", "http://a.1/",
           "http://portal.09/", "http://4294967296/" })
        QTest::newRow(address) << QString::fromLatin1(address) << false;
}

// An address the engine would start no navigation for is known before it is handed over.
void tst_BrowserLogic::loadableAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, loadable);
    QCOMPARE(isLoadableAddress(QUrl(address)), loadable);
}

QTEST_GUILESS_MAIN(tst_BrowserLogic)
#include "tst_browserlogic.moc"
