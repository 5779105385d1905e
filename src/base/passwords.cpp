/*
 * Hashes login passwords into libsodium's Argon2 string form and checks a typed password against
 * either such a hash or an old plain-text value. verifyPassword returns OkNeedsUpgrade whenever
 * the caller should store hashPassword(typed) instead of what it has.
 */
#include "base/passwords.h"

#include "base/sodium_init.h"

#include <QByteArray>
#include <sodium.h>
#include <stdexcept>

namespace lanxu::security {

// The hash text fills libsodium's buffer except its terminating NUL, so the header's limit must
// equal that size minus one.
static_assert(PasswordHashMaxLength == crypto_pwhash_STRBYTES - 1);

QString hashPassword(const QString& plain)
{
    ensureSodium();
    const QByteArray utf8 = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The interactive cost limits keep a login check short; any non-zero result is reported as
    // running out of memory.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("cannot hash the password (out of memory)");
    // The string form is ASCII ending in a NUL, so the Latin-1 conversion keeps it unchanged.
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString& stored)
{
    // The formats crypto_pwhash_str_verify understands.
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

Verify verifyPassword(const QString& stored, const QString& typed)
{
    ensureSodium();
    const QByteArray typedUtf8 = typed.toUtf8();
    if (!isPasswordHash(stored)) {
        const QByteArray storedUtf8 = stored.toUtf8();
        // The lengths are compared first because sodium_memcmp compares a fixed count; it takes
        // the same time wherever the bytes differ.
        const bool same = storedUtf8.size() == typedUtf8.size()
            && sodium_memcmp(storedUtf8.constData(), typedUtf8.constData(),
                             static_cast<size_t>(storedUtf8.size())) == 0;
        return same ? Verify::OkNeedsUpgrade : Verify::Wrong;
    }
    const QByteArray hash = stored.toLatin1();
    // A value longer than any hashPassword() output is refused before libsodium parses it.
    if (hash.size() > PasswordHashMaxLength)
        return Verify::Wrong;
    if (crypto_pwhash_str_verify(hash.constData(), typedUtf8.constData(),
                                 static_cast<unsigned long long>(typedUtf8.size()))
        != 0)
        return Verify::Wrong;
    // Returns 0 only when the hash uses the current interactive limits; 1 (other limits) or -1
    // (format not understood) both lead to OkNeedsUpgrade.
    const int rehash = crypto_pwhash_str_needs_rehash(hash.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                      crypto_pwhash_MEMLIMIT_INTERACTIVE);
    return rehash == 0 ? Verify::Ok : Verify::OkNeedsUpgrade;
}

}  // namespace lanxu::security
