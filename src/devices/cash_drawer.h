#pragma once
// The cash drawer: a short command sent to the receipt printer, a parallel port, a serial port,
// or an external program.

#include <QByteArray>
#include <QString>

namespace lanxu {

// The drawer variables, loaded by each caller right before a drawer command
// ([xsd] tcqx1, tcqx2, tcqx3, tcqxFS).
struct DrawerSettings {
    QString DrawerPort;     // "打印机驱动", "LPT1", "LPT2", "COM1".."COM6" or "指令"
    QString DrawerBaud;     // baud rate as text, COM ports only
    QString DrawerCommand;  // first two characters choose the bytes; for "指令" the command line
    QString DrawerMode;     // "1" or another value, printer route only
};

// Loads DrawerPort, DrawerBaud and DrawerCommand from [xsd] tcqx1, tcqx2, tcqx3 and, when
// 'withMode' is set, DrawerMode from tcqxFS; a missing key gives 'missing' (the callers pass "F").
// Without 'withMode' the mode keeps the value it has in 'settings'.
void loadDrawerSettings(DrawerSettings& settings, const QString& missing, bool withMode);

// The bytes of a drawer command entry: the number formed by its first two characters chooses
// one of seven byte strings ("05:..." gives 1B 70 00 3C FF); anything else gives those of 04.
// Throws std::invalid_argument when those characters look numeric but are no whole number ("1.").
QByteArray drawerCommandBytes(const QString& drawerCommand);

// Kicks the drawer with the given settings. Throws std::invalid_argument when the baud rate or
// the command choice is no number, std::runtime_error when a parallel port cannot be written;
// nothing is sent then. An unknown port sends nothing and says so on the status line.
void OpenCashDrawer(const DrawerSettings& settings);

// The printer route: 1B 70 00 80 80 as a raw job to the default printer. Errors are ignored.
void KickDrawerByPrinter(const DrawerSettings& settings);

// "27,112,0" -> the bytes 1B 70 00. Blanks after a comma are skipped; the list ends at the first
// empty item; a first value that is no number gives a blank; at most seven values follow it,
// each giving the low eight bits of its number (one that is no number throws
// std::invalid_argument).
QByteArray CodesToChars(const QString& text);

}  // namespace lanxu
