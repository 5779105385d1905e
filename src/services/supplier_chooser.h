#pragma once
// The supplier picker as seen by the document windows: a seam that the picker fills in.

#include <QString>
#include <functional>

namespace lanxu {

// Shows the supplier picker for a caller tag ("TXSD", "Tthd", ...) modally; true with code and
// name set when the operator chose a supplier.
using SupplierChooser = std::function<bool(const QString& callerTag, QString& code, QString& name)>;

// Installs the picker (an empty function removes it); returns the previous one.
SupplierChooser setSupplierChooser(SupplierChooser chooser);

// False, changing nothing, when cancelled or no picker is installed.
bool ChooseSupplier(const QString& callerTag, QString& code, QString& name);

}  // namespace lanxu
