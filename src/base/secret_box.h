#pragma once
// Encrypts short setting values (remembered passwords) with a key of this installation.
// The key lives in its own file, created with mode 0600 the first time a box is made for it.

#include <QString>
#include <array>
#include <optional>

namespace lanxu::security {

class SecretBox {
public:
    static constexpr int KeyBytes = 32;

    // Reads the key from 'keyFile', creating the file (and its folder) with a new random key
    // when it does not exist. Throws std::runtime_error when the file cannot be read or created
    // or does not hold a key (wrong size).
    explicit SecretBox(const QString& keyFile);
    // The box of an existing key file, or nothing when the file is missing, unreadable or not a
    // key. Creates nothing: reading a secret must work in a read-only folder.
    static std::optional<SecretBox> existing(const QString& keyFile);
    // Like the constructor, but a key file that holds no key (wrong size) is replaced by a new
    // key: whatever it sealed cannot be opened anyway.
    static SecretBox replacingDamaged(const QString& keyFile);
    ~SecretBox();
    SecretBox(const SecretBox&) = default;
    SecretBox& operator=(const SecretBox&) = default;

    // "enc1:" followed by URL-safe base64 of nonce + ciphertext; a new nonce every time.
    QString seal(const QString& plain) const;
    // The plain text, or nothing for a value that is not sealed, is damaged or was sealed with
    // another key.
    std::optional<QString> open(const QString& sealed) const;
    static bool isSealed(const QString& text);

private:
    SecretBox() = default;
    // The key of an existing file, or nothing; 'problem' says why not.
    static bool readKey(const QString& keyFile, std::array<unsigned char, 32>& key, QString* problem);

    std::array<unsigned char, KeyBytes> key_{};
};

}  // namespace lanxu::security
