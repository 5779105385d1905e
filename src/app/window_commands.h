#pragma once
// The windows and actions of the subsystems behind the main window's menu items.

namespace lanxu {

class CommandTable;

// Registers every subsystem's windows and actions in the command table, before the main window
// is created. Each subsystem adds its lines here, for example:
//
//     table.registerWindow(QStringLiteral("CD_YG"), [](QWidget* owner) { return new masterdata::TBM_YG(owner); });
//
// Items left without a registration answer "该功能尚未提供".
void registerWindowCommands(CommandTable& table);

}  // namespace lanxu
