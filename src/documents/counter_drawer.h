#pragma once
// F6 of the sales windows: the cash drawer, for the administrator "000" alone.

class QWidget;

namespace lanxu::documents {

// Any other operator reads "本功能仅管理员可用！" and nothing else happens; for "000" the port, baud
// rate and command are loaded from [xsd] ("F" when missing) and the drawer command is sent.
// Throws what OpenCashDrawer throws.
void openCounterDrawer(QWidget* parent);

}  // namespace lanxu::documents
