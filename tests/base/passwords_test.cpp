/*
 * Checks the password routines a login uses. hashPassword makes a salted hash string, and
 * isPasswordHash tells such a string from a stored plain-text password. verifyPassword compares a
 * typed password with either kind of stored value. Verify::Ok means a current hash matched.
 * Verify::OkNeedsUpgrade means the password matched plain text, or a hash made with lower
 * libsodium limits, and the caller then stores hashPassword of the typed text. Anything else gives
 * Verify::Wrong.
 */
#include "base/passwords.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <sodium.h>

namespace lanxu::security {
namespace {

TEST(Passwords, HashVerifiesOnlyTheSamePassword)
{
    const QString typed = QStringLiteral("Shop密码123");
    const QString hash = hashPassword(typed);
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_FALSE(hash.contains(typed));
    EXPECT_LE(hash.size(), PasswordHashMaxLength);
    EXPECT_NE(hashPassword(typed), hash);  // a new salt each time

    EXPECT_EQ(verifyPassword(hash, typed), Verify::Ok);
    EXPECT_EQ(verifyPassword(hash, QStringLiteral("shop密码123")), Verify::Wrong);
    EXPECT_EQ(verifyPassword(hash, QStringLiteral("Shop密码12")), Verify::Wrong);
    EXPECT_EQ(verifyPassword(hash, QString()), Verify::Wrong);
    // The stored hash typed as the password fails, so a hash string is not compared as plain text.
    EXPECT_EQ(verifyPassword(hash, hash), Verify::Wrong);

    // A damaged hash never matches (and does not count as a plain-text password).
    QString damaged = hash;
    // Swapping the second-to-last character for 'A', or for 'B' when it already is 'A', changes
    // exactly one character and keeps the length.
    damaged[damaged.size() - 2] = damaged[damaged.size() - 2] == u'A' ? u'B' : u'A';
    EXPECT_EQ(verifyPassword(damaged, typed), Verify::Wrong);
    // A value with the hash prefix that cannot be parsed still counts as a hash, so typing it
    // verbatim does not match.
    EXPECT_EQ(verifyPassword(QStringLiteral("$argon2id$garbage"), QStringLiteral("$argon2id$garbage")),
              Verify::Wrong);
}

TEST(Passwords, EmptyPassword)
{
    const QString hash = hashPassword(QString());
    EXPECT_TRUE(isPasswordHash(hash));
    EXPECT_EQ(verifyPassword(hash, QString()), Verify::Ok);
    EXPECT_EQ(verifyPassword(hash, QStringLiteral(" ")), Verify::Wrong);
    // an empty plain-text value, as an old row may hold
    EXPECT_EQ(verifyPassword(QString(), QString()), Verify::OkNeedsUpgrade);
    EXPECT_EQ(verifyPassword(QString(), QStringLiteral("123")), Verify::Wrong);
}

TEST(Passwords, PlainTextIsComparedExactlyAndAskedToBeUpgraded)
{
    const QString old = QStringLiteral("Abc123");
    EXPECT_FALSE(isPasswordHash(old));
    EXPECT_EQ(verifyPassword(old, QStringLiteral("abc123")), Verify::Wrong);
    EXPECT_EQ(verifyPassword(old, QStringLiteral("Abc123 ")), Verify::Wrong);
    EXPECT_EQ(verifyPassword(old, QStringLiteral("Abc12")), Verify::Wrong);
    ASSERT_EQ(verifyPassword(old, old), Verify::OkNeedsUpgrade);

    // What the caller then stores works from the next login on.
    const QString upgraded = hashPassword(old);
    EXPECT_EQ(verifyPassword(upgraded, old), Verify::Ok);
    EXPECT_EQ(verifyPassword(upgraded, QStringLiteral("abc123")), Verify::Wrong);
}

TEST(Passwords, WeakerHashIsAskedToBeUpgraded)
{
    ASSERT_GE(sodium_init(), 0);
    const QByteArray typed("123");
    // The buffer of crypto_pwhash_STRBYTES holds the null-terminated hash text. The minimum
    // operation and memory limits give a weaker hash, which verifyPassword flags for upgrade when
    // it matches.
    char weak[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(weak, typed.constData(), typed.size(), crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    EXPECT_EQ(verifyPassword(QString::fromLatin1(weak), QStringLiteral("123")), Verify::OkNeedsUpgrade);
    EXPECT_EQ(verifyPassword(QString::fromLatin1(weak), QStringLiteral("124")), Verify::Wrong);
}

}  // namespace
}  // namespace lanxu::security
