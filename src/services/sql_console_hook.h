#pragma once
// The SQL console as other windows reach it (Ctrl+F12 of the company record): a seam that the
// program fills in at start-up, so no feature includes the maintenance windows.

#include <functional>

namespace lanxu {

using SqlConsoleOpener = std::function<void()>;
// Installs the opener (an empty function removes it); returns the previous one.
SqlConsoleOpener setSqlConsoleOpener(SqlConsoleOpener opener);
// Shows the console to the administrator "000" only; for anyone else, or without an opener,
// nothing happens. True when it was shown.
bool ShowSqlConsole();

}  // namespace lanxu
