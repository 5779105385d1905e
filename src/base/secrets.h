#pragma once
// Secrets in "Default.ini" (remembered passwords) are stored sealed with the key of this
// installation, kept in data/.key in the program folder (mode 0600, created on first use).

#include "base/settings.h"

#include <QString>

namespace lanxu::settings {

// The key file of this installation.
QString secretKeyFile();

// The plain text of a stored secret. A value written by an older version in the clear is
// returned as it stands; a missing setting gives the default. A sealed value that cannot be
// opened (key file missing or damaged, another installation's key, damaged value) gives the
// default too and sets '*unreadable'. Never creates the key file and never throws.
QString readStoredSecret(Key key, const QString& defaultValue, bool* unreadable = nullptr);
// The message for stored passwords that could not be read.
QString unreadableSecretText();
// Writes the secret sealed; an empty text is written as an empty value. A damaged key file is
// replaced by a new key. Throws std::runtime_error when no key can be made (read-only folder).
void writeStoredSecret(Key key, const QString& plain);
// The text writeStoredSecret stores, for a write of several keys at once.
QString storedSecretText(const QString& plain);

}  // namespace lanxu::settings
