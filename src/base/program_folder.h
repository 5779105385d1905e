#pragma once
// The program folder: the folder of the running executable, or LANXU_HOME when set.
// It holds Default.ini, data/, PrintFormat/, WYDHCK/, backup/ and pictures.

#include <QString>

namespace lanxu {

QString programFolder();
// A path inside the program folder ("data/data.db").
QString programPath(const QString& relative);
// Overrides the folder for this process (tests); an empty text restores the default.
void setProgramFolder(const QString& folder);

}  // namespace lanxu
