#include "SecretHash.h"

#include <sodium.h>

#include <semaphore>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every argon2id run takes 64 MiB; a burst of sign-ins must not take the machine's memory.
std::counting_semaphore<> GHashSlots{4};

class THashSlot
{
  public:
    THashSlot() { GHashSlots.acquire(); }
    ~THashSlot() { GHashSlots.release(); }
    Q_DISABLE_COPY_MOVE(THashSlot)
};

} // namespace

bool TSecretHash::Initialize()
{
    return sodium_init() >= 0;
}

QString TSecretHash::HashPassword(const QString &APassword)
{
    const QByteArray password = APassword.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    const THashSlot slot;
    if (crypto_pwhash_str(hash, password.constData(), static_cast<unsigned long long>(password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(hash);
}

bool TSecretHash::VerifyPassword(const QString &APassword, const QString &AHash)
{
    const QByteArray password = APassword.toUtf8();
    const QByteArray hash = AHash.toLatin1();
    const THashSlot slot;
    return !hash.isEmpty() && crypto_pwhash_str_verify(hash.constData(), password.constData(),
                                                       static_cast<unsigned long long>(password.size())) == 0;
}

void TSecretHash::VerifyAgainstDummy(const QString &APassword)
{
    static const QString dummyHash = HashPassword(u"kein-Konto-vorhanden"_s);
    VerifyPassword(APassword, dummyHash);
}

QString TSecretHash::NewToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

QString TSecretHash::TokenHash(const QString &AToken)
{
    const QByteArray token = AToken.toLatin1();
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(token.constData()),
                       static_cast<unsigned long long>(token.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex());
}
