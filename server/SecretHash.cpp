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
    const QByteArray Password = APassword.toUtf8();
    char Hash[crypto_pwhash_STRBYTES];
    const THashSlot Slot;
    if (crypto_pwhash_str(Hash, Password.constData(), static_cast<unsigned long long>(Password.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(Hash);
}

bool TSecretHash::VerifyPassword(const QString &APassword, const QString &AHash)
{
    const QByteArray Password = APassword.toUtf8();
    const QByteArray Hash = AHash.toLatin1();
    const THashSlot Slot;
    return !Hash.isEmpty() && crypto_pwhash_str_verify(Hash.constData(), Password.constData(),
                                                       static_cast<unsigned long long>(Password.size())) == 0;
}

void TSecretHash::VerifyAgainstDummy(const QString &APassword)
{
    static const QString DummyHash = HashPassword(u"kein-Konto-vorhanden"_s);
    VerifyPassword(APassword, DummyHash);
}

QString TSecretHash::NewToken()
{
    unsigned char Bytes[32];
    randombytes_buf(Bytes, sizeof Bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(Bytes), sizeof Bytes).toHex());
}

QString TSecretHash::TokenHash(const QString &AToken)
{
    const QByteArray Token = AToken.toLatin1();
    unsigned char Hash[crypto_generichash_BYTES];
    crypto_generichash(Hash, sizeof Hash, reinterpret_cast<const unsigned char *>(Token.constData()),
                       static_cast<unsigned long long>(Token.size()), nullptr, 0);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(Hash), sizeof Hash).toHex());
}
