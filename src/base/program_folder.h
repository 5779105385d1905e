#pragma once
// The program folder: the folder of the running executable, or LANXU_HOME when set.
// It holds Default.ini, data/, PrintFormat/, WYDHCK/, backup/ and pictures.

#include <QString>

namespace lanxu {

QString programFolder();
// A path inside the program folder ("data/data.db").
QString programPath(const QString& relative);
// The name of the backups' folder under the program folder. File names differ by case here:
// every copy (at exit, before an upgrade or an initialisation) and the first table export use
// this one name.
inline constexpr QLatin1StringView BackupFolderName{"backup"};
// That folder: programPath(BackupFolderName).
QString backupFolder();
// Overrides the folder for this process (tests); an empty text restores the default.
void setProgramFolder(const QString& folder);

// Copies the files under 'source' (a folder or a resource path) that 'target' lacks, keeping
// their relative paths; a file already there is never overwritten. Returns the relative paths
// copied. A file that cannot be copied is skipped.
QStringList installDeliveredFiles(const QString& source, const QString& target);

}  // namespace lanxu
