#include "services/sql_console_hook.h"

#include "session/app_context.h"

namespace lanxu {

namespace {

SqlConsoleOpener& opener()
{
    static SqlConsoleOpener instance;
    return instance;
}

}  // namespace

SqlConsoleOpener setSqlConsoleOpener(SqlConsoleOpener replacement)
{
    SqlConsoleOpener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}

bool ShowSqlConsole()
{
    // The console writes anything on the shared connection, rights and passwords included.
    if (!app().login().isAdministrator() || !opener())
        return false;
    opener()();
    return true;
}

}  // namespace lanxu
