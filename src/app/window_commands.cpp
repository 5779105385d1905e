#include "app/window_commands.h"

#include "core/mainwindow/commands.h"

namespace lanxu {

void registerWindowCommands(CommandTable& table)
{
    // No subsystem window is registered yet.
    (void)table;
}

}  // namespace lanxu
