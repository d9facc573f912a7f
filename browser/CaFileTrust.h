#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Whether a server's certificate chain, as the browser engine refused it, is good under the
// certificate authorities of the CA file setting alone: it chains to one of them, names host
// (a name or an address) and is within its dates, each certificate at every step, and its keys
// and signatures meet the login's security level. Any doubt (no file, an unreadable one, an
// empty chain or host) is a no.
bool chainsToCaFile(const QList<QSslCertificate> &chain, const QString &host,
                    const QString &caFile);
