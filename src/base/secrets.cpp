/*
 * Connects settings to SecretBox, with the key at data/.key under the program folder. Reads open
 * sealed values with an existing key only and never create one; writes seal with a key that is
 * created, or replaced when damaged, as needed.
 */
#include "base/secrets.h"

#include "base/secret_box.h"
#include "base/program_folder.h"

namespace lanxu::settings {

QString secretKeyFile()
{
    return programPath(QStringLiteral("data/.key"));
}

QString readStoredSecret(Key key, const QString& defaultValue, bool* unreadable)
{
    bool failed = false;
    // Plain values pass through unchanged; a sealed value with no usable key, or one that fails to
    // open, gives nothing, so readSecret falls back to the default and 'failed' is set.
    const QString value = readSecret(key, defaultValue, [&failed](const QString& stored) -> std::optional<QString> {
        if (!security::SecretBox::isSealed(stored))
            return stored;
        std::optional<QString> plain;
        if (const auto box = security::SecretBox::existing(secretKeyFile()))
            plain = box->open(stored);
        failed = !plain;
        return plain;
    });
    if (unreadable)
        *unreadable = failed;
    return value;
}

QString unreadableSecretText()
{
    return QStringLiteral("保存的密码无法读出（密钥文件“%1”缺失、已损坏或来自另一台电脑），"
                          "请重新输入密码。")
        .arg(secretKeyFile());
}

QString storedSecretText(const QString& plain)
{
    // An empty secret is stored empty and needs no key, so clearing a secret works without a key
    // file.
    return plain.isEmpty() ? QString() : security::SecretBox::replacingDamaged(secretKeyFile()).seal(plain);
}

void writeStoredSecret(Key key, const QString& plain)
{
    write(key, storedSecretText(plain));
}

}  // namespace lanxu::settings
