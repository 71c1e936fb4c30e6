#pragma once

// Password hashes (argon2id through libsodium) and bearer tokens. A token is 32
// random bytes written as 64 hex digits; the store keeps only its BLAKE2b hash, so
// a copy of the database file does not let anyone sign in.

#include <QByteArray>
#include <QString>

class TSecretHash
{
  public:
    TSecretHash() = delete;

    // False when libsodium cannot start; call once before any other function.
    [[nodiscard]] static bool Initialize();
    // Empty when hashing failed (out of memory).
    static QString HashPassword(const QString &APassword);
    static bool VerifyPassword(const QString &APassword, const QString &AHash);
    // Burns about the time of one verification, so that an unknown e-mail address
    // answers as slowly as a wrong password.
    static void VerifyAgainstDummy(const QString &APassword);
    static QString NewToken();
    static QString TokenHash(const QString &AToken);
};
