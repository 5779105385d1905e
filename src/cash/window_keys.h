#pragma once
// Keys of the income, expense and points adjustment windows, which see keys first: Enter moves
// to the next control (and is swallowed), Ctrl+Numpad0 clicks the main window's stock-detail
// button.

#include <functional>

class QEvent;
class QObject;

namespace lanxu::cash {

// True when the key press was used: Ctrl+Numpad0 clicks the stock-detail button, Enter clicks a
// focused button and elsewhere runs 'nextControl' (the window's focusNextChild). 'watched' is
// the control that got the key.
bool windowKey(QObject* watched, QEvent* event, const std::function<void()>& nextControl);

}  // namespace lanxu::cash
