#pragma once
// Login passwords: salted slow hashes (Argon2id through libsodium). Rows of the old layout keep
// the password as plain text; such a value is still accepted and is then replaced by its hash.

#include <QString>

namespace lanxu::security {

// The longest text hashPassword() returns; a password column must hold at least this many
// characters (the usual value is about 100).
inline constexpr int PasswordHashMaxLength = 127;

// A new hash of 'plain' (UTF-8), with its own random salt. Throws std::runtime_error when the
// hash cannot be computed (out of memory).
QString hashPassword(const QString& plain);

// Whether a stored value is a hash made by hashPassword(), as opposed to an old plain-text password.
bool isPasswordHash(const QString& stored);

enum class Verify {
    Wrong,
    Ok,
    // Right password, but the stored value is plain text or a hash with weaker parameters:
    // the caller stores hashPassword(typed) in its place.
    OkNeedsUpgrade,
};

// Checks a typed password against the stored value. A plain-text value is compared exactly
// (case-sensitive), as the old layout did.
Verify verifyPassword(const QString& stored, const QString& typed);

}  // namespace lanxu::security
