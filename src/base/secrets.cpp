#include "base/secrets.h"

#include "base/secret_box.h"
#include "base/program_folder.h"

namespace lanxu::settings {

QString secretKeyFile()
{
    return programPath(QStringLiteral("data/.key"));
}

QString readStoredSecret(Key key, const QString& defaultValue)
{
    return readSecret(key, defaultValue, [](const QString& stored) -> std::optional<QString> {
        if (!security::SecretBox::isSealed(stored))
            return stored;
        return security::SecretBox(secretKeyFile()).open(stored);
    });
}

void writeStoredSecret(Key key, const QString& plain)
{
    writeSecret(key, plain, [](const QString& p) { return security::SecretBox(secretKeyFile()).seal(p); });
}

}  // namespace lanxu::settings
