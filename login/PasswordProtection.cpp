#include "PasswordProtection.h"

#include <sodium.h>

namespace PasswordProtection {

static_assert(SealOverhead
              == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES
                  + crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(UserKey::Size == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);

QByteArray protect(const QByteArray &clear, const UserKeyStore::Call &call)
{
    UserKey key;
    if (!UserKeyStore::findOrCreateKey(&key, call))
        return QByteArray();
    return seal(clear, key);
}

bool unprotect(const QByteArray &sealed, QByteArray *clear, const UserKeyStore::Call &call)
{
    clear->clear();
    // The authentication tag tells which key sealed it; any other fails cleanly.
    for (const UserKey &key : UserKeyStore::findKeys(call)) {
        if (unseal(sealed, key, clear))
            return true;
    }
    return false;
}

QByteArray seal(const QByteArray &clear, const UserKey &key)
{
    if (sodium_init() < 0)
        return QByteArray();
    constexpr int nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    QByteArray sealed(SealOverhead + clear.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(sealed.data());
    randombytes_buf(nonce, nonceSize);
    unsigned long long cipherSize = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        nonce + nonceSize, &cipherSize, reinterpret_cast<const unsigned char *>(clear.constData()),
        clear.size(), nullptr, 0, nullptr, nonce, key.data());
    return sealed;
}

bool unseal(const QByteArray &sealed, const UserKey &key, QByteArray *clear)
{
    clear->clear();
    if (sealed.size() < SealOverhead || sodium_init() < 0)
        return false;
    constexpr int nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    const auto *nonce = reinterpret_cast<const unsigned char *>(sealed.constData());
    QByteArray opened(sealed.size() - SealOverhead, Qt::Uninitialized);
    unsigned long long openedSize = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(
            reinterpret_cast<unsigned char *>(opened.data()), &openedSize, nullptr,
            nonce + nonceSize, sealed.size() - nonceSize, nullptr, 0, nonce, key.data())
        != 0)
        return false;
    *clear = opened;
    return true;
}

} // namespace PasswordProtection
