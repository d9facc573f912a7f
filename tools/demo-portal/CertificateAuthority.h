#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <memory>

// A certificate authority of the demo portal's own, made with OpenSSL: it issues the server
// certificate that the portal serves over TLS. Keys are P-256; everything is PEM text.
class CertificateAuthority
{
public:
    struct Issued
    {
        QByteArray certificate;
        QByteArray key;
    };

    // A new authority, valid from an hour ago for ten years.
    static CertificateAuthority create(const QByteArray &commonName);
    // One written earlier; invalid when the texts are not a certificate and its key.
    static CertificateAuthority fromPem(const QByteArray &certificate, const QByteArray &key);

    // A certificate whose issuer is its own subject, outside any authority.
    static Issued selfSigned(const QByteArray &commonName, const QByteArrayList &altNames);

    bool isValid() const { return m_certificate != nullptr; }
    QByteArray certificatePem() const;
    QByteArray keyPem() const;

    // A server certificate for the names in altNames ("IP:127.0.0.1", "DNS:localhost"), valid
    // from notBefore to notAfter seconds from now (negative: in the past).
    Issued issue(const QByteArray &commonName, const QByteArrayList &altNames, qint64 notBefore,
                 qint64 notAfter) const;

private:
    struct Certificate;
    struct Key;
    std::shared_ptr<Certificate> m_certificate;
    std::shared_ptr<Key> m_key;
};
