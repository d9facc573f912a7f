#pragma once

#include <QByteArray>

#include <openssl/ssl.h>

// The certificate authorities a login over TLS trusts: the system's store and, besides it, the
// CA file setting. Reading the system's store costs tens of milliseconds, so one store is kept
// for the whole process and shared by every connection's TLS context; it is made afresh only
// when what it was made from changes: the CA file (another path, or the file replaced or
// rewritten) or the variables through which OpenSSL finds the system's store (SSL_CERT_FILE,
// SSL_CERT_DIR). Safe to use from any thread.
namespace TrustStore {

// Makes context trust the store for caFile (empty: the system's store alone). False, with the
// context left as it was, when the CA file cannot be read or holds no certificate.
bool trustIn(SSL_CTX *context, const QByteArray &caFile);

} // namespace TrustStore
