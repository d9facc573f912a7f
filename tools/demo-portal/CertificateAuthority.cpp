#include "CertificateAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>

namespace {

constexpr qint64 kHour = 3600;
constexpr qint64 kTenYears = 10 * 366 * 24 * kHour;

struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
struct ExtensionDeleter
{
    void operator()(X509_EXTENSION *extension) const { X509_EXTENSION_free(extension); }
};
using BioPtr = std::unique_ptr<BIO, BioDeleter>;

QByteArray written(const std::function<int(BIO *)> &write)
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return {};
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

BioPtr reader(const QByteArray &pem)
{
    return BioPtr(BIO_new_mem_buf(pem.constData(), int(pem.size())));
}

EVP_PKEY *newKey()
{
    return EVP_EC_gen("P-256");
}

bool addExtension(X509 *certificate, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtensionDeleter> extension(
        X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData()));
    return extension && X509_add_ext(certificate, extension.get(), -1) == 1;
}

// A certificate for key with the given subject, signed by issuerKey as issuer (itself when
// issuer is null); null on any failure.
X509 *newCertificate(EVP_PKEY *key, const QByteArray &commonName, X509 *issuer, EVP_PKEY *issuerKey,
                     bool authority, const QByteArrayList &altNames, qint64 notBefore,
                     qint64 notAfter)
{
    X509 *certificate = X509_new();
    unsigned char serial[16];
    BIGNUM *number = nullptr;
    bool ok = certificate && X509_set_version(certificate, 2) == 1
        && RAND_bytes(serial, sizeof serial) == 1;
    if (ok) {
        serial[0] &= 0x7F; // a positive serial number
        number = BN_bin2bn(serial, sizeof serial, nullptr);
        ok = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate));
    }
    BN_free(number);
    X509_NAME *subject = certificate ? X509_get_subject_name(certificate) : nullptr;
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(certificate), long(notBefore))
        && X509_gmtime_adj(X509_getm_notAfter(certificate), long(notAfter))
        && X509_NAME_add_entry_by_txt(
               subject, "CN", MBSTRING_UTF8,
               reinterpret_cast<const unsigned char *>(commonName.constData()),
               int(commonName.size()), -1, 0)
            == 1
        && X509_set_issuer_name(certificate, issuer ? X509_get_subject_name(issuer) : subject) == 1
        && X509_set_pubkey(certificate, key) == 1;
    X509 *signer = issuer ? issuer : certificate;
    ok = ok && addExtension(certificate, signer, NID_subject_key_identifier, "hash")
        && addExtension(certificate, signer, NID_authority_key_identifier, "keyid:always");
    if (authority) {
        ok = ok && addExtension(certificate, signer, NID_basic_constraints, "critical,CA:TRUE")
            && addExtension(certificate, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        ok = ok && addExtension(certificate, signer, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(certificate, signer, NID_key_usage, "critical,digitalSignature")
            && addExtension(certificate, signer, NID_ext_key_usage, "serverAuth")
            && (altNames.isEmpty()
                || addExtension(certificate, signer, NID_subject_alt_name, altNames.join(',')));
    }
    ok = ok && X509_sign(certificate, issuerKey ? issuerKey : key, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(certificate);
        return nullptr;
    }
    return certificate;
}

QByteArray certificatePemOf(X509 *certificate)
{
    return written([certificate](BIO *bio) { return PEM_write_bio_X509(bio, certificate); });
}

QByteArray keyPemOf(EVP_PKEY *key)
{
    return written([key](BIO *bio) {
        return PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    });
}

} // namespace

struct CertificateAuthority::Certificate
{
    explicit Certificate(X509 *certificate)
        : x509(certificate)
    {
    }
    ~Certificate() { X509_free(x509); }
    X509 *x509;
};

struct CertificateAuthority::Key
{
    explicit Key(EVP_PKEY *key)
        : pkey(key)
    {
    }
    ~Key() { EVP_PKEY_free(pkey); }
    EVP_PKEY *pkey;
};

CertificateAuthority CertificateAuthority::create(const QByteArray &commonName)
{
    CertificateAuthority authority;
    EVP_PKEY *key = newKey();
    if (!key)
        return authority;
    authority.m_key = std::make_shared<Key>(key);
    if (X509 *certificate =
            newCertificate(key, commonName, nullptr, nullptr, true, {}, -kHour, kTenYears))
        authority.m_certificate = std::make_shared<Certificate>(certificate);
    return authority;
}

CertificateAuthority CertificateAuthority::fromPem(const QByteArray &certificate,
                                                   const QByteArray &key)
{
    CertificateAuthority authority;
    X509 *x509 = PEM_read_bio_X509(reader(certificate).get(), nullptr, nullptr, nullptr);
    EVP_PKEY *pkey = PEM_read_bio_PrivateKey(reader(key).get(), nullptr, nullptr, nullptr);
    if (x509 && pkey && X509_check_private_key(x509, pkey) == 1 && X509_check_ca(x509) == 1) {
        authority.m_certificate = std::make_shared<Certificate>(x509);
        authority.m_key = std::make_shared<Key>(pkey);
        return authority;
    }
    X509_free(x509);
    EVP_PKEY_free(pkey);
    return authority;
}

CertificateAuthority::Issued CertificateAuthority::selfSigned(const QByteArray &commonName,
                                                              const QByteArrayList &altNames)
{
    Key key(newKey());
    if (!key.pkey)
        return {};
    Certificate certificate(
        newCertificate(key.pkey, commonName, nullptr, nullptr, false, altNames, -kHour, kTenYears));
    if (!certificate.x509)
        return {};
    return { certificatePemOf(certificate.x509), keyPemOf(key.pkey) };
}

QByteArray CertificateAuthority::certificatePem() const
{
    return isValid() ? certificatePemOf(m_certificate->x509) : QByteArray();
}

QByteArray CertificateAuthority::keyPem() const
{
    return isValid() ? keyPemOf(m_key->pkey) : QByteArray();
}

CertificateAuthority::Issued CertificateAuthority::issue(const QByteArray &commonName,
                                                         const QByteArrayList &altNames,
                                                         qint64 notBefore, qint64 notAfter) const
{
    if (!isValid())
        return {};
    Key key(newKey());
    if (!key.pkey)
        return {};
    Certificate certificate(newCertificate(key.pkey, commonName, m_certificate->x509, m_key->pkey,
                                           false, altNames, notBefore, notAfter));
    if (!certificate.x509)
        return {};
    return { certificatePemOf(certificate.x509), keyPemOf(key.pkey) };
}
