#pragma once
// Commands of the points goods, the points redemption, the points adjustment and the other
// income and expense documents, with their pickers' hand-backs.

namespace lanxu {

class CommandTable;

void registerPointsWindows(CommandTable& table);

}  // namespace lanxu
