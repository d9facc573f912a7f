#include "Settings.h"

#include <QtTest>

// The settings' lookup: variable, user's file, system's file, built-in default; and what makes a
// value unusable, said with where it came from.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lookupOrder_data();
    void lookupOrder();
    void unusableValues_data();
    void unusableValues();
    void fileForm_data();
    void fileForm();
    void problemFileStopsTheLookup();

private:
    QString write(const QString &name, const QByteArray &content);

    QTemporaryDir m_dir;
};

namespace {

constexpr char kVariable[] = "QUORVEL_PORTAL_HOST";

} // namespace

void tst_Settings::init()
{
    for (const char *name : { "QUORVEL_LOGIN_HOST", "QUORVEL_PORTAL_HOST", "QUORVEL_CA_FILE" })
        qunsetenv(name);
}

void tst_Settings::cleanup()
{
    init();
}

QString tst_Settings::write(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_Settings::lookupOrder_data()
{
    QTest::addColumn<QByteArray>("variable"); // empty: unset
    QTest::addColumn<QByteArray>("user"); // the user file's content
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QByteArray>("value");

    const QByteArray user = "portal_host=user.example\n";
    const QByteArray system = "portal_host=system.example\n";
    const QByteArray none = "# portal_host=commented.example\nlogin_host=login.example\n";
    QTest::newRow("variable over both files")
        << QByteArray("variable.example") << user << system << QByteArray("variable.example");
    QTest::newRow("user's file over the system's")
        << QByteArray() << user << system << QByteArray("user.example");
    QTest::newRow("system's file")
        << QByteArray() << none << system << QByteArray("system.example");
    QTest::newRow("built-in default")
        << QByteArray() << none << none << QByteArray(QUORVEL_DEFAULT_PORTAL_HOST);
    QTest::newRow("the later of two lines")
        << QByteArray() << QByteArray("portal_host=first.example\nportal_host=second.example\n")
        << system << QByteArray("second.example");
}

void tst_Settings::lookupOrder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, value);
    if (!variable.isEmpty())
        qputenv(kVariable, variable);
    const Settings::Setting found = Settings::lookUp(
        Settings::Name::PortalHost,
        SettingsFile(write(QStringLiteral("user.conf"), user), Settings::fileKeys()),
        SettingsFile(write(QStringLiteral("system.conf"), system), Settings::fileKeys()));
    QVERIFY2(found.usable(), found.problem.constData());
    QCOMPARE(found.value, value);
}

void tst_Settings::unusableValues_data()
{
    QTest::addColumn<int>("name");
    QTest::addColumn<QByteArray>("line"); // the user file's third line; empty: none
    QTest::addColumn<QByteArray>("variable"); // empty: unset
    QTest::addColumn<QByteArray>("problem"); // empty: usable; %f: the file
    const int login = int(Settings::Name::LoginHost);
    const int portal = int(Settings::Name::PortalHost);
    const int ca = int(Settings::Name::CaFile);
    const QByteArray caFile = QFile::encodeName(m_dir.filePath(QStringLiteral("ca.pem")));
    write(QStringLiteral("ca.pem"), "-----BEGIN CERTIFICATE-----\n");

    QTest::newRow("hosts in every form")
        << login
        << QByteArray("login_host = https://a.example:8443 http://10.0.0.1 [::1]:80 b-c.example")
        << QByteArray() << QByteArray();
    QTest::newRow("a path after the host")
        << login << QByteArray("login_host=https://login.example/service") << QByteArray()
        << QByteArray("%f:3: login_host: \"https://login.example/service\" is not a host (host, "
                      "host:port, or either after https:// or http://)");
    QTest::newRow("port out of range")
        << login << QByteArray("login_host=login.example:65536") << QByteArray()
        << QByteArray("%f:3: login_host: \"login.example:65536\" "
                      "is not a host (host, host:port, or either "
                      "after https:// or http://)");
    QTest::newRow("no host") << login << QByteArray("login_host=") << QByteArray()
                             << QByteArray("%f:3: login_host: no host (host, host:port, or "
                                           "either after https:// or http://)");
    QTest::newRow("two portal hosts")
        << portal << QByteArray("portal_host=a.example b.example") << QByteArray()
        << QByteArray("%f:3: portal_host: \"a.example b.example\" is more than one host");
    QTest::newRow("a bad variable, named")
        << portal << QByteArray() << QByteArray("www.example!")
        << QByteArray("QUORVEL_PORTAL_HOST: \"www.example!\" is not a host (host, host:port, or "
                      "either after https:// or http://)");
    // The malformed portal addresses of a review, as the portal host: refused before anything opens.
    const QByteArray forms = " (host, host:port, or either after https:// or http://)";
    for (const char *host : { "127.0.0.1:99999", "[::1", "[::1:8080", "http://:8080" }) {
        QTest::addRow("portal host %s", host)
            << portal << QByteArray() << QByteArray(host)
            << "QUORVEL_PORTAL_HOST: \"" + QByteArray(host) + "\" is not a host" + forms;
    }
    for (const char *host : { "portal .test", "portal\r\n.test" }) {
        QTest::addRow("portal host with a blank or line break: %s", host)
            << portal << QByteArray() << QByteArray(host)
            << "QUORVEL_PORTAL_HOST: \"" + QByteArray(host) + "\" is more than one host";
    }
    QTest::newRow("a bad variable over a good file")
        << login << QByteArray("login_host=login.example") << QByteArray("login.example:0")
        << QByteArray("QUORVEL_LOGIN_HOST: \"login.example:0\" is not a host (host, host:port, "
                      "or either after https:// or http://)");
    QTest::newRow("CA file") << ca << QByteArray("ca_file=" + caFile) << QByteArray()
                             << QByteArray();
    QTest::newRow("CA file missing")
        << ca << QByteArray("ca_file=" + caFile + ".gone") << QByteArray()
        << QByteArray("%f:3: ca_file: \"" + caFile + ".gone\" does not exist");
    QTest::newRow("CA file that is a folder")
        << ca << QByteArray("ca_file=" + QFile::encodeName(m_dir.path())) << QByteArray()
        << QByteArray("%f:3: ca_file: \"" + QFile::encodeName(m_dir.path()) + "\" is not a file");
    QTest::newRow("CA file not absolute in a file")
        << ca << QByteArray("ca_file=ca.pem") << QByteArray()
        << QByteArray("%f:3: ca_file: \"ca.pem\" is not an absolute path");
    QTest::newRow("no CA file") << ca << QByteArray("ca_file=") << QByteArray() << QByteArray();
}

void tst_Settings::unusableValues()
{
    QFETCH(int, name);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, problem);
    if (!variable.isEmpty())
        qputenv(name == int(Settings::Name::LoginHost) ? "QUORVEL_LOGIN_HOST"
                                                       : "QUORVEL_PORTAL_HOST",
                variable);
    const QString path =
        write(QStringLiteral("user.conf"), "# Quorvel\n\n" + line + "\n[Other]\nlogin_host=x y\n");
    const Settings::Setting found = Settings::lookUp(
        Settings::Name(name), SettingsFile(path, Settings::fileKeys()), SettingsFile());
    QCOMPARE(found.problem, QByteArray(problem).replace("%f", QFile::encodeName(path)));
    QCOMPARE(found.usable(), problem.isEmpty());
    if (!found.usable())
        QCOMPARE(found.value, QByteArray());
}

// Comments, blanks and [General] are the file's own form; a line that is none of them, or
// names no key of ours, is the file's problem.
void tst_Settings::fileForm_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("problem"); // empty: none; %f: the file
    QTest::addColumn<QByteArray>("portalHost"); // when usable

    QTest::newRow("comments, blanks, [General]")
        << QByteArray("; comment\n  # comment\n\n[General]\n  portal_host\t=  www.example  \n")
        << QByteArray() << QByteArray("www.example");
    QTest::newRow("other sections are not ours")
        << QByteArray("portal_host=www.example\n[Other]\nportal_host=other.example\nnot ours\n")
        << QByteArray() << QByteArray("www.example");
    QTest::newRow("not key=value")
        << QByteArray("portal_host=www.example\nportal_host www.example\n")
        << QByteArray("%f:2: not key=value: \"portal_host www.example\"") << QByteArray();
    QTest::newRow("unknown key")
        << QByteArray("\nportal-host=www.example\n")
        << QByteArray("%f:2: unknown key \"portal-host\" (known: login_host, portal_host, ca_file)")
        << QByteArray();
}

void tst_Settings::fileForm()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, problem);
    QFETCH(QByteArray, portalHost);
    const QString path = write(QStringLiteral("form.conf"), content);
    const SettingsFile file(path, Settings::fileKeys());
    QCOMPARE(file.problem(), QByteArray(problem).replace("%f", QFile::encodeName(path)));
    const Settings::Setting found =
        Settings::lookUp(Settings::Name::PortalHost, file, SettingsFile());
    QCOMPARE(found.problem, file.problem());
    QCOMPARE(found.value, portalHost);
}

// A user's file that cannot be read through decides, whatever the system's file says: the
// operator's value is not taken in its place without a word.
void tst_Settings::problemFileStopsTheLookup()
{
    const SettingsFile user(write(QStringLiteral("bad.conf"), "loginhost=x\n"),
                            Settings::fileKeys());
    const SettingsFile system(write(QStringLiteral("good.conf"), "login_host=login.example\n"),
                              Settings::fileKeys());
    QVERIFY(!Settings::lookUp(Settings::Name::LoginHost, user, system).usable());
    qputenv("QUORVEL_LOGIN_HOST", "variable.example");
    QCOMPARE(Settings::lookUp(Settings::Name::LoginHost, user, system).value,
             QByteArray("variable.example"));
}

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
