#include "PortalTlsFiles.h"

#include "CertificateAuthority.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace {

constexpr qint64 kHour = 3600;
constexpr qint64 kServerLifetime = 90 * 24 * kHour;

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePrivate(const QString &path, const QByteArray &bytes, QString *error)
{
    // The folder is the user's alone, so the file is never readable by others on its way.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()
        || !QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

QString PortalTlsFiles::defaultFolder()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    const QString base = state.startsWith(QLatin1Char('/'))
        ? state
        : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/quorvel-demo-portal");
}

bool PortalTlsFiles::prepare(const QString &folder, PortalTlsFiles *files, QString *error)
{
    const QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("."))
        || !QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        *error = QStringLiteral("cannot make the state folder %1").arg(folder);
        return false;
    }
    files->caCertificate = dir.filePath(QStringLiteral("ca.pem"));
    files->server = dir.filePath(QStringLiteral("server.pem"));
    const QString caKey = dir.filePath(QStringLiteral("ca-key.pem"));

    CertificateAuthority authority =
        CertificateAuthority::fromPem(contents(files->caCertificate), contents(caKey));
    if (!authority.isValid()) {
        authority = CertificateAuthority::create("Quorvel demo portal CA");
        if (!authority.isValid()) {
            *error = QStringLiteral("cannot make a certificate authority");
            return false;
        }
        if (!writePrivate(caKey, authority.keyPem(), error)
            || !writePrivate(files->caCertificate, authority.certificatePem(), error))
            return false;
    }
    const CertificateAuthority::Issued server =
        authority.issue("127.0.0.1", { "IP:127.0.0.1", "DNS:localhost" }, -kHour, kServerLifetime);
    if (server.certificate.isEmpty()) {
        *error = QStringLiteral("cannot issue the server certificate");
        return false;
    }
    // One file, the certificate and then its key, as the toolkit reads it.
    return writePrivate(files->server, server.certificate + server.key, error);
}
