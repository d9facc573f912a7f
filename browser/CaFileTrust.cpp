#include "CaFileTrust.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>

#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct SslContextDeleter
{
    void operator()(SSL_CTX *context) const { SSL_CTX_free(context); }
};
struct StoreDeleter
{
    void operator()(X509_STORE *store) const { X509_STORE_free(store); }
};
struct ContextDeleter
{
    void operator()(X509_STORE_CTX *context) const { X509_STORE_CTX_free(context); }
};
struct CertificateDeleter
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
struct StackDeleter
{
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};

X509 *fromDer(const QSslCertificate &certificate)
{
    const QByteArray der = certificate.toDer();
    const auto *data = reinterpret_cast<const unsigned char *>(der.constData());
    return d2i_X509(nullptr, &data, long(der.size()));
}

bool checkHost(X509_VERIFY_PARAM *check, const QString &host)
{
    // The engine gives an IPv6 host without its brackets.
    const QByteArray name = host.toUtf8();
    if (!QHostAddress(host).isNull())
        return X509_VERIFY_PARAM_set1_ip_asc(check, name.constData()) == 1;
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return X509_VERIFY_PARAM_set1_host(check, name.constData(), size_t(name.size())) == 1;
}

// The level the login's connections are held to: what OpenSSL's configuration gives a client
// (OpenSSL's default: no RSA key under 2048 bits, no SHA-1 signature); -1 when unknown.
int loginSecurityLevel()
{
    const std::unique_ptr<SSL_CTX, SslContextDeleter> context(SSL_CTX_new(TLS_client_method()));
    return context ? SSL_CTX_get_security_level(context.get()) : -1;
}

} // namespace

bool chainsToCaFile(const QList<QSslCertificate> &chain, const QString &host, const QString &caFile)
{
    const int level = loginSecurityLevel();
    if (chain.isEmpty() || host.isEmpty() || caFile.isEmpty() || level < 0)
        return false;
    std::unique_ptr<X509_STORE, StoreDeleter> store(X509_STORE_new());
    const QByteArray path = QFile::encodeName(caFile);
    if (!store || X509_STORE_load_file(store.get(), path.constData()) != 1)
        return false;

    std::unique_ptr<X509, CertificateDeleter> leaf(fromDer(chain.first()));
    std::unique_ptr<STACK_OF(X509), StackDeleter> intermediates(sk_X509_new_null());
    if (!leaf || !intermediates)
        return false;
    for (qsizetype i = 1; i < chain.size(); ++i) {
        X509 *certificate = fromDer(chain.at(i));
        if (!certificate || !sk_X509_push(intermediates.get(), certificate)) {
            X509_free(certificate);
            return false;
        }
    }

    std::unique_ptr<X509_STORE_CTX, ContextDeleter> context(X509_STORE_CTX_new());
    if (!context
        || X509_STORE_CTX_init(context.get(), store.get(), leaf.get(), intermediates.get()) != 1
        || X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER) != 1
        || !checkHost(X509_STORE_CTX_get0_param(context.get()), host))
        return false;
    X509_VERIFY_PARAM_set_auth_level(X509_STORE_CTX_get0_param(context.get()), level);
    return X509_verify_cert(context.get()) == 1;
}
