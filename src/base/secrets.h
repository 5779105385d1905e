#pragma once
// Secrets in "Default.ini" (remembered passwords) are stored sealed with the key of this
// installation, kept in data/.key in the program folder (mode 0600, created on first use).

#include "base/settings.h"

#include <QString>

namespace lanxu::settings {

// The key file of this installation.
QString secretKeyFile();

// The plain text of a stored secret. A value written by an older version in the clear is
// returned as it stands; a missing key gives the default, a sealed value that cannot be opened
// (another installation's key, damaged) gives the default too.
QString readStoredSecret(Key key, const QString& defaultValue);
// Writes the secret sealed; an empty text is written as an empty value.
void writeStoredSecret(Key key, const QString& plain);

}  // namespace lanxu::settings
