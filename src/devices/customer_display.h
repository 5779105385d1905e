#pragma once
// The customer pole display: shows the total (kind 2), the amount paid (3) or the change (4).

#include <QByteArray>
#include <QString>

namespace lanxu {

// The amount as the display shows it: two decimals, rounded half away from zero, no padding
// ("15.50", "-3.20"; 0 gives "0.00"). NaN and infinity throw (FormatNumber).
QString displayAmountText(double amount);

// The bytes sent to a display model for a kind and amount; empty for an unknown model.
QByteArray customerDisplayFrame(const QString& model, int kind, double amount);

// Shows the amount on the display named by the login state (DisplayModel, DisplayPort) and
// stores the port's digit in DisplayPortNo. "DIY PD-LED8" is written on the display port opened
// earlier; "LANPOS IC-851" opens the port at 9600 baud first and sends only when that worked.
// Nothing happens without a model or a port ending in a digit.
void ShowOnCustomerDisplay(int kind, double amount);

}  // namespace lanxu
